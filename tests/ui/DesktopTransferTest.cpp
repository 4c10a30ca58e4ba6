#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "desktop/QtPlatform.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <memory>

using tunedeck::Form1;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// The scripted desktop, with the desktop's clipboard the real one.
class ClipboardPlatform : public uitest::WindowPlatform {
public:
    void copyFilesToClipboard(const std::string& uriList, const std::string& plainText) override {
        FakePlatform::copyFilesToClipboard(uriList, plainText);
        desktop.copyFilesToClipboard(uriList, plainText);
    }
    QtPlatform desktop;
};

// Songs A and Café (its name in Latin-1, not UTF-8) and playlists Mix (A) and Other (empty); Mix on show.
class DesktopTransferTest : public ::testing::Test, protected uitest::WithApp {
protected:
    DesktopTransferTest() { platform.window = &window; }

    static ClipboardPlatform& library(ClipboardPlatform& platform, const TempDir& dir) {
        std::filesystem::create_directories(dir.file("music"));
        std::filesystem::create_directories(dir.file("elsewhere"));
        tunedeck::sample::writeSilentMp3(dir.file("music/A.mp3"), 4000);
        tunedeck::sample::writeSilentMp3(dir.file("music/Caf\xE9.mp3"), 4000);
        tunedeck::sample::writeSilentMp3(dir.file("elsewhere/Z.mp3"), 4000);
        writeFile(dir.file("playlists/Mix.m3u"), dir.file("music/A.mp3") + "\r\n");
        writeFile(dir.file("playlists/Other.m3u"), "");
        uitest::inFolder(platform, dir, dir.file("music"));
        return platform;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(uitest::loadShowing(form, window, dir.file("playlists/Mix.m3u")));
        ASSERT_EQ(form.songview2.count(), 1);
    }

    int rowOf(const tunedeck::ListView& list, const std::string& name) const {
        for (const tunedeck::SongRow* row : list.rows())
            if (row->text == name)
                return row->position();
        return -1;
    }

    // A file manager's drop (no source in this program) of a uri-list onto a widget at a point; returns
    // whether the drop was taken and the action it was taken with. Handlers run once events are processed.
    std::pair<bool, Qt::DropAction> dropFiles(QWidget* target, QPoint at, const std::string& uriList,
                                              Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
        QMimeData data;
        data.setData("text/uri-list", QByteArray::fromStdString(uriList));
        const uitest::DropAnswer answer = uitest::dragOnto(target, at, data, offered);
        return {answer.taken, answer.action};
    }

    QPoint nodePoint(const std::string& key) const {
        PlaylistTreeView* tree = window.playlistview();
        return tree->visualRect(tree->treeModel()->indexOf(form.playlistview.find(key))).center();
    }

    std::string url(const std::string& relative) const { return "file://" + dir.file(relative); }

    TempDir dir;
    ClipboardPlatform platform;
    Form1 form{library(platform, dir)};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);
    const std::string cafe = "Caf\xE9";
    const std::string cafeUrl = "file://" + dir.file("music/Caf%E9.mp3");

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// A drag out of either list carries the positions for this window's own drop, and for other programs the
// songs' URLs (a Latin-1 name percent-encoded byte for byte) and their paths.
TEST_F(DesktopTransferTest, DragDataOfBothLists) {
    form.songview.setSelected(form.songview.at(rowOf(form.songview, cafe)), true);
    form.songview.setSelected(form.songview.at(rowOf(form.songview, "A")), true);
    std::unique_ptr<QMimeData> upper(window.songview()->dragData());
    EXPECT_EQ(upper->data("application/x-tunedeck-positions").toStdString(), form.songview_OLESetData());
    const std::string first = form.songview.rows()[0]->text == "A" ? "A" : cafe;
    const std::string second = first == "A" ? cafe : "A";
    auto urlOf = [&](const std::string& name) { return name == "A" ? url("music/A.mp3") : cafeUrl; };
    EXPECT_EQ(upper->data("text/uri-list").toStdString(), urlOf(first) + "\r\n" + urlOf(second) + "\r\n");
    EXPECT_EQ(upper->data("text/plain").toStdString(),
              dir.file("music/" + first + ".mp3") + "\n" + dir.file("music/" + second + ".mp3"));

    form.songview2.setSelected(form.songview2.at(0), true);
    std::unique_ptr<QMimeData> lower(window.songview2()->dragData());
    EXPECT_EQ(lower->data("application/x-tunedeck-positions").toStdString(), "1,");
    EXPECT_EQ(lower->data("text/uri-list").toStdString(), url("music/A.mp3") + "\r\n");
    EXPECT_EQ(lower->data("text/plain").toStdString(), dir.file("music/A.mp3"));
}

// Copy puts the songs' URLs and paths on the desktop's clipboard, and the song clipboard still pastes.
TEST_F(DesktopTransferTest, CopyFillsTheDesktopClipboard) {
    QGuiApplication::clipboard()->setText("before");
    form.songview.setSelected(form.songview.at(rowOf(form.songview, cafe)), true);
    form.focusControl = tunedeck::Pane::songview;
    form.itemcopy_Click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("text/uri-list").toStdString(), cafeUrl + "\r\n");
    EXPECT_EQ(data->data("text/plain").toStdString(), dir.file("music/" + cafe + ".mp3"));

    form.focusControl = tunedeck::Pane::songview2;
    form.itempaste_Click();
    EXPECT_EQ(form.songview2.count(), 2);
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")),
              dir.file("music/A.mp3") + "\r\n" + dir.file("music/" + cafe + ".mp3") + "\r\n");
}

// A file manager's drop onto the playlist on show adds its songs as a copy (the files stay where they
// are) and names the file from outside the songs folder in one message.
TEST_F(DesktopTransferTest, FileDropOntoTheShownPlaylist) {
    ASSERT_FALSE(form.clipboard.dropGate); // no drag inside the window has opened it
    const auto [taken, action] =
        dropFiles(window.songview2()->viewport(), window.songview2()->viewport()->rect().center(),
                  cafeUrl + "\r\n" + url("elsewhere/Z.mp3") + "\r\n");
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(form.songview2.count(), 2);
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")),
              dir.file("music/A.mp3") + "\r\n" + dir.file("music/" + cafe + ".mp3") + "\r\n");
    ASSERT_EQ(platform.texts().size(), 1u);
    EXPECT_EQ(platform.texts()[0].rfind("1 file(s) were not added: ", 0), 0u);
}

// A drop onto another playlist's node writes its file and leaves the list on show alone; the tree's other
// nodes refuse the files, as does songview (never a drop target).
TEST_F(DesktopTransferTest, FileDropOntoAPlaylistNode) {
    const std::string other = dir.file("playlists/Other.m3u");
    const auto [taken, action] = dropFiles(window.playlistview()->viewport(), nodePoint(other),
                                           url("music/A.mp3") + "\r\n", Qt::LinkAction);
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::LinkAction);
    EXPECT_EQ(readFile(other), dir.file("music/A.mp3") + "\r\n");
    EXPECT_EQ(form.songview2.listTag(), dir.file("playlists/Mix.m3u"));
    EXPECT_EQ(form.songview2.count(), 1);

    EXPECT_FALSE(dropFiles(window.playlistview()->viewport(), nodePoint("group"), url("music/A.mp3")).first);
    EXPECT_FALSE(
        dropFiles(window.playlistview()->viewport(), nodePoint(other), url("music/A.mp3"), Qt::MoveAction)
            .first);
    EXPECT_FALSE(dropFiles(window.songview()->viewport(), window.songview()->viewport()->rect().center(),
                           url("music/A.mp3"))
                     .first);
    EXPECT_EQ(readFile(other), dir.file("music/A.mp3") + "\r\n");
    EXPECT_TRUE(platform.boxes.empty());
}

// While songview2 shows a group, a file manager's drop is refused before it lands.
TEST_F(DesktopTransferTest, GroupRefusesFiles) {
    form.playlistview_NodeClick(form.playlistview.find("Level1"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(form.showsPlaylist());
    EXPECT_FALSE(dropFiles(window.songview2()->viewport(), window.songview2()->viewport()->rect().center(),
                           url("music/A.mp3"))
                     .first);
}
