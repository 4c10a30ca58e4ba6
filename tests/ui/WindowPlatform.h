#pragma once

#include "FakePlatform.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "app/MainWindow.h"
#include "desktop/ScreenTwips.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace uitest {

// The scripted desktop, with the window calls going to the real window.
class WindowPlatform : public tunedeck::test::FakePlatform {
public:
    MainWindow* window = nullptr;
    void showMainWindow() override {
        FakePlatform::showMainWindow();
        if (window)
            window->showFromModel();
    }
    void closeMainWindow() override {
        FakePlatform::closeMainWindow();
        if (window)
            window->close();
    }
    // The offscreen platform's screens, as the program sees them.
    std::vector<tunedeck::Rect> screens() override {
        return screenAreas.empty() ? screenAreasInTwips(twipsPerPixelX(), twipsPerPixelY()) : screenAreas;
    }
    void doEvents() override {
        FakePlatform::doEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void focusFindBar() override {
        if (window)
            window->focusFindBar();
    }
    void showPopupMenu() override {
        FakePlatform::showPopupMenu();
        if (window && !onPopup)
            window->showPopupMenu();
    }
};

// The same, with the in-place edit going to the real window as well.
class EditingWindowPlatform : public WindowPlatform {
public:
    void startLabelEdit(tunedeck::Pane pane) override {
        FakePlatform::startLabelEdit(pane);
        if (window)
            window->startLabelEdit(pane);
    }
};

// Puts the program's folder in `dir`, with a settings file that is past its first start and names the
// songs directory.
inline WindowPlatform& inFolder(WindowPlatform& platform, const tunedeck::test::TempDir& dir,
                                const std::string& songs = {}) {
    programIn(platform, dir);
    writeSettings(dir, songs.empty() ? dir.file("none") : songs, dir.file("playlists"));
    return platform;
}

// Loads the form with its window on screen, then chooses the playlist `key` in the tree and shows it in
// songview2. A fixture's SetUp wraps it in ASSERT_NO_FATAL_FAILURE.
inline void loadShowing(tunedeck::Form1& form, MainWindow& window, const std::string& key) {
    ASSERT_TRUE(form.Form_Load());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tunedeck::TreeNode* node = form.playlistview.find(key);
    ASSERT_NE(node, nullptr);
    form.playlistview.select(node);
    if (form.songview2.listTag() != node->key())
        form.playlistview_NodeClick(node);
    QCoreApplication::processEvents();
}

} // namespace uitest
