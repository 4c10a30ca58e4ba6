#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "desktop/InotifyWatcher.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using tunedeck::Form1;
using tunedeck::TreeNode;
using tunedeck::test::TempDir;

namespace {

// Changes show within a second; the cap only keeps a broken build from hanging.
constexpr int kWaitMs = 10000;

// The scripted desktop with the real folder watch behind it.
class WatchingPlatform : public uitest::WindowPlatform {
public:
    tunedeck::FolderWatcher* folderWatcher() override { return &watcher; }
    InotifyWatcher watcher;
};

// Songs in Jazz and Rock under the songs folder, and an album of three songs outside it, made the way an
// encoder leaves them, ready to be copied in.
std::string makeLibrary(const TempDir& dir) {
    for (const char* song : {"music/Jazz/Blue.mp3", "music/Rock/Loud.mp3", "download/New Album/01 Dawn.mp3",
                             "download/New Album/02 Noon.mp3", "download/New Album/03 Dusk.mp3"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(song)).parent_path());
        tunedeck::sample::writeSilentMp3(dir.file(song), 4000);
    }
    std::filesystem::create_directories(dir.file("playlists"));
    return dir.file("music");
}

// The real window and the real watcher over a library on disk, following the folders as the program
// does once started.
class FollowFolderTest : public ::testing::Test, protected uitest::WithApp {
protected:
    FollowFolderTest() { platform.window = &window; }

    void SetUp() override {
        ASSERT_TRUE(platform.watcher.isOpen());
        ASSERT_TRUE(form.Form_Load());
        window.resize(800, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.followFolders(&platform.watcher);
        QCoreApplication::processEvents();
    }

    TreeNode* node(const std::string& text) const {
        return uitest::nodeByText(form.playlistview.topLevel(), text);
    }

    // The names the upper list shows, in its order.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        const QAbstractItemModel* model = window.songview()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out.push_back(model->index(r, 0).data().toString().toStdString());
        return out;
    }

    bool showsRow(const std::string& name) const {
        const std::vector<std::string> names = shown();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    TempDir dir;
    WatchingPlatform platform;
    Form1 form{uitest::inFolder(platform, dir, makeLibrary(dir))};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// `cp -r` of an album into the songs folder shows its songs in the upper list and its folder in the tree,
// without a Refresh, while the row the user had selected stays selected.
TEST_F(FollowFolderTest, AnAlbumCopiedInShowsItsRowsAndNode) {
    ASSERT_EQ(shown().size(), 2u);
    SongListView* list = window.songview();
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    const std::string picked = list->model()->index(1, 0).data().toString().toStdString();

    ASSERT_EQ(QProcess::execute("cp", {"-r", QString::fromStdString(dir.file("download/New Album")),
                                       QString::fromStdString(dir.file("music"))}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsRow("03 Dusk") && node("New Album"); }, kWaitMs))
        << testing::PrintToString(shown());
    EXPECT_TRUE(showsRow("01 Dawn"));
    EXPECT_TRUE(showsRow("02 Noon"));
    EXPECT_EQ(form.songview.count(), 5);
    EXPECT_EQ(window.songview()->model()->rowCount(), 5);
    EXPECT_EQ(window.panel(1)->text().left(9), "5 Song(s)");
    ASSERT_EQ(form.songview.selectedCount(), 1);
    EXPECT_EQ(form.songview.selectedRows().front()->text, picked);
    EXPECT_TRUE(platform.boxes.empty());
}

// The album removed again (`rm -r`) takes its rows and its node away.
TEST_F(FollowFolderTest, AnAlbumRemovedTakesItsRowsAndNode) {
    ASSERT_EQ(QProcess::execute("cp", {"-r", QString::fromStdString(dir.file("download/New Album")),
                                       QString::fromStdString(dir.file("music"))}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsRow("03 Dusk") && node("New Album"); }, kWaitMs));
    ASSERT_EQ(QProcess::execute("rm", {"-r", QString::fromStdString(dir.file("music/New Album"))}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !showsRow("03 Dusk") && !node("New Album"); }, kWaitMs))
        << testing::PrintToString(shown());
    EXPECT_EQ(form.songview.count(), 2);
    EXPECT_EQ(window.songview()->model()->rowCount(), 2);
}
