#include "FakePlatform.h"
#include "Form1.h"
#include "TempDir.h"
#include "UiTest.h"
#include "catalogue/NodeKinds.h"
#include "models/TreePicture.h"
#include "views/PlaylistRenameDelegate.h"
#include "views/PlaylistTreeView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

using tunedeck::Form1;
using tunedeck::TreeNode;
using tunedeck::TreePicture;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;

namespace {

// The tree widget over a real Form1, with a playlist on disk and the rename delegate the window installs.
class PlaylistRename : public ::testing::Test, protected uitest::WithApp {
protected:
    PlaylistRename() {
        form.settings.playlistDir = dir.file("lists");
        tunedeck::test::writeFile(rock, "line\r\n");
        custom = form.playlistview.add(nullptr, tunedeck::kPersonalTag, "Personal Playlists",
                                       TreePicture::TopNode, TreePicture::OpenNode);
        custom->tag = tunedeck::kGroupTag;
        node = form.playlistview.add(custom, rock, "Rock", TreePicture::ItemNode);
        node->tag = tunedeck::kPersonalTag;
        PlaylistRenameDelegate::install(&view, form);
        view.resize(300, 300);
        view.show();
        view.expandAll();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Selects a node and presses F2: true when an editor opened.
    QLineEdit* startEdit(TreeNode* n) {
        form.playlistview.select(n);
        QCoreApplication::processEvents();
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_F2);
        return view.findChild<QLineEdit*>();
    }

    void type(QLineEdit* editor, const QString& text) {
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString shown(TreeNode* n) const { return view.model()->data(view.treeModel()->indexOf(n)).toString(); }

    TempDir dir;
    FakePlatform platform;
    Form1 form{platform};
    std::string rock = dir.file("lists/Rock.m3u");
    PlaylistTreeView view{form.playlistview};
    uitest::ModelChecks checks{view.treeModel()};

    void TearDown() override { checks.expectNone(); }
    TreeNode* custom;
    TreeNode* node;
};

// F2 on a playlist node opens the editor; its end renames the file, and the tree shows the new name.
TEST_F(PlaylistRename, EditRenamesThePlaylist) {
    QLineEdit* editor = startEdit(node);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Rock");

    type(editor, "Loud");

    EXPECT_FALSE(std::filesystem::exists(rock));
    EXPECT_TRUE(std::filesystem::exists(dir.file("lists/Loud.m3u")));
    EXPECT_EQ(node->key(), dir.file("lists/Loud.m3u"));
    EXPECT_EQ(shown(node), "Loud");
    EXPECT_TRUE(platform.boxes.empty());
}

// A refused name keeps the file and the text the tree shows, and is reported once.
TEST_F(PlaylistRename, RefusedNameKeepsTheOldText) {
    QLineEdit* editor = startEdit(node);
    ASSERT_NE(editor, nullptr);

    type(editor, "../Elsewhere");

    EXPECT_TRUE(std::filesystem::exists(rock));
    EXPECT_EQ(shown(node), "Rock");
    EXPECT_EQ(platform.boxes.size(), 1u);
}

// Escape abandons the edit: nothing is renamed and nothing is said.
TEST_F(PlaylistRename, EscapeRenamesNothing) {
    QLineEdit* editor = startEdit(node);
    ASSERT_NE(editor, nullptr);
    editor->setText("Loud");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();

    EXPECT_TRUE(std::filesystem::exists(rock));
    EXPECT_EQ(shown(node), "Rock");
    EXPECT_TRUE(platform.boxes.empty());
}

// A playlist whose file went missing is removed while its editor is still committing, without harm.
TEST_F(PlaylistRename, MissingFileRemovesTheNodeUnderTheEditor) {
    std::filesystem::remove(rock);
    form.playlistview_GotFocus();
    QLineEdit* editor = startEdit(node);
    ASSERT_NE(editor, nullptr);

    type(editor, "Loud");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(form.playlistview.find(rock), nullptr);
    EXPECT_EQ(view.model()->rowCount(view.treeModel()->indexOf(custom)), 0);
    EXPECT_EQ(platform.boxes.size(), 2u); // the missing file, then the delete question
    EXPECT_FALSE(std::filesystem::exists(dir.file("lists/Loud.m3u")));
}

// Headings open no editor.
TEST_F(PlaylistRename, HeadingsOpenNoEditor) {
    EXPECT_EQ(startEdit(custom), nullptr);
}

} // namespace
