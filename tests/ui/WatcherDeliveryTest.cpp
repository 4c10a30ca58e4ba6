#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "app/MenuBinder.h"
#include "desktop/InotifyWatcher.h"
#include "views/SongListView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using tunedeck::Form1;
using tunedeck::Pane;
using tunedeck::test::TempDir;

namespace {

constexpr int kWaitMs = 10000;

// The real window over a small library, following the songs folder through a real watcher.
// Two songs in the songs folder and an empty playlist folder; returns the songs folder.
std::string makeLibrary(const TempDir& dir) {
    std::filesystem::create_directories(dir.file("music"));
    std::filesystem::create_directories(dir.file("playlists"));
    for (const char* name : {"A", "B"})
        tunedeck::sample::writeSilentMp3(dir.file(std::string("music/") + name + ".mp3"), 4000);
    return dir.file("music");
}

class WatcherDeliveryTest : public ::testing::Test, protected uitest::WithApp {
protected:
    WatcherDeliveryTest() { platform.window = &window; }

    void SetUp() override {
        ASSERT_TRUE(watcher.isOpen());
        ASSERT_TRUE(form.Form_Load());
        window.resize(800, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(watcher.watch(dir.file("music")), tunedeck::FolderWatcher::Watch::Watching);
        window.followFolders(&watcher);
    }

    // A song appears in the songs folder; returns once the watcher has offered its events to the window.
    void songArrives(const char* name) {
        const int before = settled.count();
        tunedeck::sample::writeSilentMp3(dir.file(std::string("music/") + name + ".mp3"), 4000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() > before; }, kWaitMs));
        // Several offers come and go while the window is not free to take them.
        QTest::qWait(4 * MainWindow::kRetryMs);
    }

    bool taken() {
        return QTest::qWaitFor([&] { return !watcher.hasEvents(); }, kWaitMs);
    }

    TempDir dir;
    uitest::WindowPlatform platform;
    Form1 form{uitest::inFolder(platform, dir, makeLibrary(dir))};
    InotifyWatcher watcher;
    QSignalSpy settled{&watcher, &InotifyWatcher::settled};
    MainWindow window{form};
};

} // namespace

// With nothing going on, a settled batch is taken at once.
TEST_F(WatcherDeliveryTest, AnIdleWindowTakesTheBatch) {
    tunedeck::sample::writeSilentMp3(dir.file("music/C.mp3"), 4000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() > 0; }, kWaitMs));
    EXPECT_TRUE(taken());
}

// While a command's dialog is open the timers still run, yet the batch waits for the command to end.
TEST_F(WatcherDeliveryTest, ABatchWaitsForTheCommand) {
    bool heldMeanwhile = false;
    platform.onOptions = [&](tunedeck::frmOptions&) {
        songArrives("C");
        heldMeanwhile = watcher.hasEvents();
    };
    window.menus()->action("menuoptions")->trigger();
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_TRUE(taken());
}

// While a name is being edited in place the batch waits; once the edit closes it is taken.
TEST_F(WatcherDeliveryTest, ABatchWaitsForAnOpenEdit) {
    SongListView* list = window.songview();
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    window.startLabelEdit(Pane::songview);
    ASSERT_TRUE(window.labelEditOpen());
    ASSERT_NO_FATAL_FAILURE(songArrives("C"));
    EXPECT_TRUE(watcher.hasEvents());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(window.labelEditOpen());
    EXPECT_TRUE(taken());
}

// While a menu of the menu bar is open (its items were set for the lists as they are) the batch waits;
// once it closes the batch is taken.
TEST_F(WatcherDeliveryTest, ABatchWaitsForAnOpenMenu) {
    QMenu* file = window.menus()->action("menufile")->menu();
    ASSERT_NE(file, nullptr);
    file->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == file; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(songArrives("C"));
    EXPECT_TRUE(watcher.hasEvents());
    file->close();
    EXPECT_TRUE(taken());
}

// Events seen before the window follows the folders (while the program started) are taken soon after.
TEST(WatcherDeliveryStart, EventsFromTheStartAreTakenOnceFollowing) {
    uitest::app();
    TempDir dir;
    uitest::WindowPlatform platform;
    Form1 form{uitest::inFolder(platform, dir, makeLibrary(dir))};
    MainWindow window{form};
    platform.window = &window;
    InotifyWatcher watcher;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_EQ(watcher.watch(dir.file("music")), tunedeck::FolderWatcher::Watch::Watching);
    QSignalSpy settled{&watcher, &InotifyWatcher::settled};
    tunedeck::sample::writeSilentMp3(dir.file("music/C.mp3"), 4000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() > 0; }, kWaitMs));
    EXPECT_TRUE(watcher.hasEvents());
    window.followFolders(&watcher);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher.hasEvents(); }, kWaitMs));
}

// After the form has shut down nothing more is handed to it.
TEST_F(WatcherDeliveryTest, NothingReachesAnUnloadedForm) {
    window.unload();
    ASSERT_NO_FATAL_FAILURE(songArrives("C"));
    EXPECT_TRUE(watcher.hasEvents());
}

// The status bar's notice shows at the right beside both panels, and goes when the notice is cleared.
TEST_F(WatcherDeliveryTest, TheNoticeShowsBesideThePanels) {
    const std::string text = "Changes in '/media/nas/Music' are checked every 5 seconds.";
    form.StatusBar1.setNotice(text);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.notice()->isVisible());
    EXPECT_EQ(window.notice()->text().toStdString(), text);
    EXPECT_EQ(window.notice()->toolTip().toStdString(), text);
    EXPECT_TRUE(window.panel(1)->isVisible());
    EXPECT_TRUE(window.panel(2)->isVisible());
    EXPECT_GT(window.notice()->x(), window.panel(2)->x());

    // A long notice leaves panel 2 room for its text in a window of ordinary width.
    window.resize(1000, 700);
    form.StatusBar1.setPanelText(2, "12 Song(s) in 'Party' (48:05)");
    form.StatusBar1.setNotice(text + " " + text + " " + text);
    QCoreApplication::processEvents();
    EXPECT_GE(window.panel(2)->width(),
              window.panel(2)->fontMetrics().horizontalAdvance(window.panel(2)->text()));
    form.StatusBar1.setNotice("");
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.notice()->isVisible());
    EXPECT_TRUE(window.panel(2)->isVisible());
}
