#pragma once

#include "FakePlatform.h"
#include "TempDir.h"
#include "app/MainWindow.h"

#include <QCoreApplication>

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

// Puts the program's folder in `dir`, with a settings file that is past its first start and names the
// songs directory.
inline WindowPlatform& inFolder(WindowPlatform& platform, const tunedeck::test::TempDir& dir,
                                const std::string& songs = {}) {
    platform.programDir = dir.str();
    platform.configDir = dir.file("config");
    tunedeck::test::writeFile(
        dir.file("tunedeck.ini"),
        "[Options]\r\nSetup=Yes\r\nSongs Directory=" + (songs.empty() ? dir.file("none") : songs) +
            "\r\nPlaylist Directory=" + dir.file("playlists") + "\r\n");
    return platform;
}

} // namespace uitest
