#pragma once

#include "platform/WindowHost.h"

#include <memory>

class InstanceChannel;
class MainWindow;

// The main window's calls under Qt: made before the window (Form1 needs its host first), then attached to
// it. It holds the second-instance channel, whose activation request raises the attached window.
class QtWindowHost : public tunedeck::WindowHost {
public:
    QtWindowHost();
    ~QtWindowHost() override;
    QtWindowHost(const QtWindowHost&) = delete;
    QtWindowHost& operator=(const QtWindowHost&) = delete;

    // The window the calls go to; until then they do nothing.
    void attach(MainWindow* window);

    bool otherInstanceRunning(const std::string& settingsPath) override;
    void activateOtherInstance() override;
    double twipsPerPixelX() override;
    double twipsPerPixelY() override;
    std::vector<tunedeck::Rect> screens() override;
    tunedeck::FontGrowth fontGrowth() override;
    void showMainWindow() override;
    void closeMainWindow() override;
    void setFocus(tunedeck::Pane pane) override;
    void startLabelEdit(tunedeck::Pane pane) override;
    void showPopupMenu() override;
    void focusFindBar() override;
    int topRow(tunedeck::Pane pane) override;
    void setTopRow(tunedeck::Pane pane, int position) override;
    bool labelEditOpen() override;

private:
    MainWindow* window_ = nullptr;
    std::unique_ptr<InstanceChannel> channel_;
};
