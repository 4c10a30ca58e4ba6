#include "Mp3Maker.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "catalogue/NodeKinds.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QLineEdit>
#include <QTest>

#include <filesystem>

using tunedeck::Form1;
using tunedeck::TreeNode;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// Songs A..E, the playlists Alpha (A, B, C) and Beta (D, E).
uitest::WindowPlatform& library(uitest::WindowPlatform& platform, const TempDir& dir) {
    std::filesystem::create_directories(dir.file("music"));
    for (const char* name : {"A", "B", "C", "D", "E"})
        tunedeck::sample::writeSilentMp3(dir.file(std::string("music/") + name + ".mp3"), 4000);
    auto lines = [&](std::initializer_list<const char*> names) {
        std::string text;
        for (const char* name : names)
            text += dir.file(std::string("music/") + name + ".mp3") + "\r\n";
        return text;
    };
    writeFile(dir.file("playlists/Alpha.m3u"), lines({"A", "B", "C"}));
    writeFile(dir.file("playlists/Beta.m3u"), lines({"D", "E"}));
    uitest::inFolder(platform, dir, dir.file("music"));
    return platform;
}

// The real window with "Personal Playlists" open and its first playlist clicked, the tree focused.
class TreeKeyboardTest : public ::testing::Test, protected uitest::WithApp {
protected:
    TreeKeyboardTest() { platform.window = &window; }

    void SetUp() override {
        ASSERT_TRUE(form.Form_Load());
        window.resize(800, 600);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        custom = form.playlistview.find(tunedeck::kPersonalTag);
        ASSERT_NE(custom, nullptr);
        ASSERT_EQ(custom->children().size(), 2u);
        tree()->expand(at(custom));
        first = custom->children()[0].get();
        second = custom->children()[1].get();
        tree()->setFocus();
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree()->visualRect(at(first)).center());
        ASSERT_EQ(form.songview2.listTag(), first->key());
        platform.shellCalls.clear();
    }

    PlaylistTreeView* tree() const { return window.playlistview(); }
    QModelIndex at(const TreeNode* n) const { return tree()->treeModel()->indexOf(n); }

    // Waits for the node the keyboard moved to to open; a key held down restarts the wait.
    bool rested() {
        return QTest::qWaitFor([&] { return !tree()->nodeWaiting(); }, 5000);
    }

    TempDir dir;
    uitest::WindowPlatform platform;
    Form1 form{library(platform, dir)};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    void TearDown() override { checks.expectNone(); }
    TreeNode* custom = nullptr;
    TreeNode* first = nullptr;
    TreeNode* second = nullptr;
};

} // namespace

// Moving the selection with the keyboard opens the node it rests on, as a click does, and only that one:
// nodes passed over are not opened, and nothing opens before the selection rests.
TEST_F(TreeKeyboardTest, ArrowKeysOpenTheNodeWhereTheSelectionRests) {
    struct Case {
        std::vector<Qt::Key> keys;
        const char* rest; // "first", "second", or a heading's key
        const char* listTag;
    };
    const Case cases[] = {
        {{Qt::Key_Down}, "second", nullptr},       {{Qt::Key_Down, Qt::Key_Up}, "first", nullptr},
        {{Qt::Key_End}, "second", nullptr},        {{Qt::Key_Up}, tunedeck::kPersonalTag, ""},
        {{Qt::Key_Home}, tunedeck::kGroupTag, ""},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree()->visualRect(at(first)).center());
        ASSERT_TRUE(rested());
        ASSERT_EQ(form.currentNode, first);
        for (Qt::Key key : c.keys)
            QTest::keyClick(tree(), key);
        const std::string name = c.rest;
        TreeNode* expected = name == "first"    ? first
                             : name == "second" ? second
                                                : form.playlistview.find(name);
        EXPECT_EQ(form.playlistview.selectedItem(), expected) << name;
        EXPECT_EQ(form.currentNode, first) << name << ": opened before the selection rested";

        ASSERT_TRUE(rested());
        EXPECT_EQ(form.currentNode, expected) << name;
        EXPECT_EQ(form.songview2.listTag(), c.listTag ? c.listTag : expected->key()) << name;
    }
    // What the keyboard opened is listed below it.
    QTest::keyClick(tree(), Qt::Key_End);
    ASSERT_TRUE(rested());
    EXPECT_EQ(window.songview2()->model()->rowCount(), 2);
}

// A command given right after a move, before the selection has rested, acts on the node moved to: Enter
// plays it, and a row cut in the list below comes out of that playlist, leaving the other as it was.
TEST_F(TreeKeyboardTest, CommandsRightAfterAMoveActOnTheNodeMovedTo) {
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_EQ(platform.shellCalls.size(), 1u);
    EXPECT_EQ(platform.shellCalls[0].file, second->key());

    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualRect(at(first)).center());
    const std::string firstBytes = readFile(first->key());
    const std::string secondBytes = readFile(second->key());
    QTest::keyClick(tree(), Qt::Key_Down);
    SongListView* list = window.songview2();
    // The click that takes the focus to the list finds the moved-to playlist there already.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_EQ(form.songview2.listTag(), second->key());
    const std::string cutLine = secondBytes.substr(0, secondBytes.find("\r\n") + 2);
    QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);

    EXPECT_EQ(readFile(second->key()), secondBytes.substr(cutLine.size()));
    EXPECT_EQ(readFile(first->key()), firstBytes);
}

// The Enter that ends renaming a playlist in place ends the edit only; the next Enter plays the playlist
// under its new name.
TEST_F(TreeKeyboardTest, EnterEndingARenamePlaysNothing) {
    QTest::keyClick(tree(), Qt::Key_F2);
    auto* editor = tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_TRUE(platform.shellCalls.empty());
    const std::string renamed = dir.file("playlists/Renamed.m3u");
    ASSERT_TRUE(std::filesystem::exists(renamed));

    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_EQ(platform.shellCalls.size(), 1u);
    EXPECT_EQ(platform.shellCalls[0].file, renamed);
}
