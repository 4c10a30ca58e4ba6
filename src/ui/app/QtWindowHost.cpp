/*
 * Passes the core's window calls on to the main window, and answers questions about the screen and
 * other running copies from the desktop helpers. Those answers need no window, so they work before
 * attach. In the other direction, an activation request from the channel goes straight to the
 * window.
 */
#include "app/QtWindowHost.h"

#include "app/MainWindow.h"
#include "desktop/FontScale.h"
#include "desktop/InstanceChannel.h"
#include "desktop/ScreenTwips.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QApplication>

QtWindowHost::QtWindowHost() : channel_(std::make_unique<InstanceChannel>()) {}

// Defined here because the header only declares InstanceChannel, and unique_ptr needs the full
// type to delete it.
QtWindowHost::~QtWindowHost() = default;

// The window is not owned. As the receiver of the connection, it is disconnected by Qt when it is
// destroyed.
void QtWindowHost::attach(MainWindow* window) {
    window_ = window;
    QObject::connect(channel_.get(), &InstanceChannel::activationRequested, window,
                     &MainWindow::restoreAndActivate);
}

bool QtWindowHost::otherInstanceRunning(const std::string& settingsPath) {
    return channel_->claim(settingsPath);
}

void QtWindowHost::activateOtherInstance() {
    channel_->activateOther();
}

double QtWindowHost::twipsPerPixelX() {
    return screenTwipsPerPixelX();
}

double QtWindowHost::twipsPerPixelY() {
    return screenTwipsPerPixelY();
}

// Uses the same factors the core gets from twipsPerPixelX and twipsPerPixelY, so screen areas and
// window bounds share one scale.
std::vector<tunedeck::Rect> QtWindowHost::screens() {
    return screenAreasInTwips(twipsPerPixelX(), twipsPerPixelY());
}

tunedeck::FontGrowth QtWindowHost::fontGrowth() {
    const FontScale scale = FontScale::of(QApplication::font(), twipsPerPixelX(), twipsPerPixelY());
    return {scale.x, scale.y};
}

void QtWindowHost::showMainWindow() {
    if (window_)
        window_->showFromModel();
}

void QtWindowHost::closeMainWindow() {
    if (window_)
        window_->close();
}

void QtWindowHost::setFocus(tunedeck::Pane pane) {
    if (!window_)
        return;
    // Stays null for Pane::None, which leaves the focus where it is.
    QWidget* target = nullptr;
    switch (pane) {
    case tunedeck::Pane::songview:
        target = window_->songview();
        break;
    case tunedeck::Pane::songview2:
        target = window_->songview2();
        break;
    case tunedeck::Pane::playlistview:
        target = window_->playlistview();
        break;
    case tunedeck::Pane::None:
        break;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void QtWindowHost::startLabelEdit(tunedeck::Pane pane) {
    if (window_)
        window_->startLabelEdit(pane);
}

void QtWindowHost::showPopupMenu() {
    if (window_)
        window_->showPopupMenu();
}

void QtWindowHost::focusFindBar() {
    if (window_)
        window_->focusFindBar();
}

// Without a window there is no list to ask, and the answer is -1.
int QtWindowHost::topRow(tunedeck::Pane pane) {
    return window_ ? window_->topRow(pane) : -1;
}

void QtWindowHost::setTopRow(tunedeck::Pane pane, int position) {
    if (window_)
        window_->setTopRow(pane, position);
}

bool QtWindowHost::labelEditOpen() {
    return window_ && window_->labelEditOpen();
}
