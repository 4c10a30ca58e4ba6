#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <memory>

using tunedeck::Form1;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// Songs A, B, C; playlist Mix (A, B, C) on show and Other (empty) beside it.
class SongDragTest : public ::testing::Test, protected uitest::WithApp {
protected:
    SongDragTest() { platform.window = &window; }

    static uitest::WindowPlatform& library(uitest::WindowPlatform& platform, const TempDir& dir) {
        std::filesystem::create_directories(dir.file("music"));
        for (const char* name : {"A", "B", "C"})
            tunedeck::sample::writeSilentMp3(dir.file(std::string("music/") + name + ".mp3"), 4000);
        writeFile(dir.file("playlists/Mix.m3u"), dir.file("music/A.mp3") + "\r\n" + dir.file("music/B.mp3") +
                                                     "\r\n" + dir.file("music/C.mp3") + "\r\n");
        writeFile(dir.file("playlists/Other.m3u"), "");
        uitest::inFolder(platform, dir, dir.file("music"));
        return platform;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(uitest::loadShowing(form, window, dir.file("playlists/Mix.m3u")));
        ASSERT_EQ(form.songview2.count(), 3);
    }

    static QPoint centreOf(SongListView* view, int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    QPoint nodePoint(const std::string& key) const {
        PlaylistTreeView* tree = window.playlistview();
        return tree->visualRect(tree->treeModel()->indexOf(form.playlistview.find(key))).center();
    }

    static void mouse(QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, target->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Drags the row at `row` of a list out with the mouse, as a user does, and gives the drag that left
    // (still alive until events are handled). The test platform's drag ends at once.
    static QDrag* dragRow(SongListView* view, int row) {
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view, row));
        const QPoint at = centreOf(view, row);
        mouse(view->viewport(), QEvent::MouseButtonPress, at);
        mouse(view->viewport(), QEvent::MouseMove, at + QPoint(1, 0));
        mouse(view->viewport(), QEvent::MouseMove, at + QPoint(0, QApplication::startDragDistance() + 8));
        QDrag* drag = view->findChild<QDrag*>();
        mouse(view->viewport(), QEvent::MouseButtonRelease, at);
        return drag;
    }

    // What a drag of the row at `row` carries, begun as the list begins one.
    static std::unique_ptr<QMimeData> startDrag(SongListView* view, int row) {
        view->selectionModel()->setCurrentIndex(
            view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return std::unique_ptr<QMimeData>(view->startDragData());
    }

    static constexpr Qt::DropActions kOffered = Qt::CopyAction | Qt::LinkAction;

    TempDir dir;
    uitest::WindowPlatform platform;
    Form1 form{library(platform, dir)};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// A drag out of either list offers other programs a copy, or a link where they ask for one, never a move: a
// file manager cannot take a song out of the songs folder.
TEST_F(SongDragTest, OtherProgramsAreOfferedCopyOrLink) {
    for (SongListView* view : {window.songview(), window.songview2()}) {
        QDrag* drag = dragRow(view, 0);
        ASSERT_NE(drag, nullptr) << "no drag started";
        EXPECT_EQ(drag->supportedActions(), Qt::CopyAction | Qt::LinkAction);
        EXPECT_EQ(drag->defaultAction(), Qt::CopyAction);
        EXPECT_TRUE(drag->mimeData()->hasFormat("text/uri-list"));
        QCoreApplication::processEvents();
    }
}

// Inside songview2 a drag that offers only copy and link still moves the row: the move is the list's own.
TEST_F(SongDragTest, ReorderingInsideThePlaylistStillMoves) {
    SongListView* view = window.songview2();
    const std::unique_ptr<QMimeData> data = startDrag(view, 0);
    const uitest::DropAnswer answer = uitest::dragOnto(view->viewport(), centreOf(view, 2), *data, kOffered);
    EXPECT_TRUE(answer.taken);
    EXPECT_EQ(answer.action, Qt::CopyAction);
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")), dir.file("music/B.mp3") + "\r\n" +
                                                           dir.file("music/C.mp3") + "\r\n" +
                                                           dir.file("music/A.mp3") + "\r\n");
    EXPECT_TRUE(platform.boxes.empty());
}

// Songs dragged from either list onto a playlist's node in the tree are added to that playlist, as a copy;
// the list they came from keeps them.
TEST_F(SongDragTest, SongsDraggedOntoAPlaylistNodeAreAdded) {
    const std::string other = dir.file("playlists/Other.m3u");
    std::string added;
    for (SongListView* view : {window.songview(), window.songview2()}) {
        const std::unique_ptr<QMimeData> data = startDrag(view, 1);
        const uitest::DropAnswer answer =
            uitest::dragOnto(window.playlistview()->viewport(), nodePoint(other), *data, kOffered);
        EXPECT_TRUE(answer.taken);
        EXPECT_EQ(answer.action, Qt::CopyAction);
        added +=
            form.songFileName(*(view == window.songview() ? form.songview : form.songview2).at(1)) + "\r\n";
    }
    EXPECT_EQ(readFile(other), added);
    EXPECT_EQ(form.songview2.count(), 3);
    EXPECT_TRUE(platform.boxes.empty());
}

// Positions that did not come from this run of the program (another program's copy of the data) are not
// taken for songs: the tree takes only files from other programs.
TEST_F(SongDragTest, PositionsFromElsewhereAreNotSongs) {
    const std::string other = dir.file("playlists/Other.m3u");
    const std::unique_ptr<QMimeData> ours = startDrag(window.songview(), 1);
    QMimeData foreign;
    foreign.setData("application/x-tunedeck-positions", ours->data("application/x-tunedeck-positions"));
    foreign.setData("application/x-tunedeck-source", "1-other 1");
    EXPECT_FALSE(
        uitest::dragOnto(window.playlistview()->viewport(), nodePoint(other), foreign, kOffered).taken);
    EXPECT_EQ(readFile(other), "");
}
