#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <filesystem>

using tunedeck::Form1;
using tunedeck::Pane;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

using EditingPlatform = uitest::EditingWindowPlatform;

// Songs A, B, C and X and the playlist Mix of A, B and C.
EditingPlatform& library(EditingPlatform& platform, const TempDir& dir) {
    uitest::mixLibrary(dir, {"A", "B", "C", "X"});
    uitest::inFolder(platform, dir, dir.file("music"));
    return platform;
}

class OutsideEditTest : public ::testing::Test, protected uitest::WithApp {
protected:
    OutsideEditTest() { platform.window = &window; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(uitest::loadShowing(form, window, dir.file("playlists/Mix.m3u")));
        ASSERT_EQ(form.songview2.count(), 3);
    }

    std::string path(const char* name) const { return dir.file(std::string("music/") + name + ".mp3"); }

    TempDir dir;
    EditingPlatform platform;
    Form1 form{library(platform, dir)};
    MainWindow window{form};
};

} // namespace

// A rename typed in songview2 while a text editor has appended a line to the playlist: the edit ends, the
// file keeps the appended line with the song's new name in its place, and the list, read again under the
// closing editor, shows both.
TEST_F(OutsideEditTest, RenameInPlaceKeepsAnAppendedLine) {
    SongListView* view = window.songview2();
    view->setFocus();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(1, 0)).center());
    QTest::keyClick(view, Qt::Key_F2);
    QCoreApplication::processEvents();
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    const std::string list = dir.file("playlists/Mix.m3u");
    std::FILE* f = std::fopen(list.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs((path("X") + "\n").c_str(), f);
    std::fclose(f);
    editor->setText("Bee");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(readFile(list),
              path("A") + "\r\n" + path("Bee") + "\r\n" + path("C") + "\r\n" + path("X") + "\n");
    ASSERT_EQ(view->model()->rowCount(), 4);
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), "Bee");
    EXPECT_EQ(view->model()->index(3, 0).data().toString(), "X");
    EXPECT_EQ(platform.boxes.size(), 1u); // the rename's own question
    // The edit is over: outside changes are let in again, and the next edit opens.
    EXPECT_FALSE(window.labelEditOpen());
    QTest::keyClick(view, Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.labelEditOpen());
}
