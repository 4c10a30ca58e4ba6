#include "Form1.h"

#include <algorithm>
#include <cmath>

namespace tunedeck {

namespace {

constexpr int kGap = 30;
constexpr int kMinWindow = WindowModel::kMinimumSize;
constexpr int kMinPane = 500; // the top list's height and the tree's width, through a splitter
constexpr int kDragBarThickness = 60;

// A pane refuses a negative size; the layout then goes on with its next step.
void setWidth(Rect& r, int width) {
    if (width >= 0)
        r.width = width;
}

void setHeight(Rect& r, int height) {
    if (height >= 0)
        r.height = height;
}

int toTwips(int pixels, double twipsPerPixel) {
    return static_cast<int>(std::nearbyint(pixels * twipsPerPixel));
}

// A split within [500, size - 500], the range a drag keeps; in an area too small for that range, the
// middle, so both sides still show.
int fitted(int split, int size) {
    if (size - kMinPane < kMinPane)
        return (size - kGap) / 2;
    return std::clamp(split, kMinPane, size - kMinPane);
}

} // namespace

int Form1::clientWidth() const {
    return toTwips(window.clientWidthPx, windowHost.twipsPerPixelX());
}

int Form1::clientHeight() const {
    return toTwips(window.clientHeightPx - window.statusBarHeightPx, windowHost.twipsPerPixelY());
}

void Form1::Form_Resize() {
    if (window.state == WindowState::Minimized)
        return;

    // Only the normal state has bounds of its own to correct; the front end applies them and comes back
    // here, and this pass goes on with the client size the window has by then.
    if (window.state == WindowState::Normal && (window.width < kMinWindow || window.height < kMinWindow)) {
        if (window.width < kMinWindow)
            window.width = kMinWindow;
        if (window.height < kMinWindow)
            window.height = kMinWindow;
        window.changed();
    }

    if (splitterDrag.splitToFit && panes.panesVisible)
        fitSplit();

    const int w = clientWidth();
    const int h = clientHeight();
    setWidth(panes.songview, w);
    setWidth(panes.imgSplitter, w);

    const int x = panes.songview2.left - kGap;
    if (w > x + 2 * kGap) {
        setWidth(panes.playlistview, x);
        if (x >= 0)
            StatusBar1.setPanel1Width(x);
        panes.imgSplitter2.left = x;
        setWidth(panes.songview2, w - x - kGap);
    } else {
        setWidth(panes.playlistview, w);
    }

    const int t = panes.playlistview.top;
    if (t < h) {
        setHeight(panes.songview, t - kGap);
        setHeight(panes.songview2, h - t);
        setHeight(panes.playlistview, h - t);
        setHeight(panes.imgSplitter2, h - t);
        panes.imgSplitter.top = t - 2 * kGap;
        panes.imgSplitter2.top = t - kGap;
    } else {
        setHeight(panes.songview, h);
    }
    panes.changed();
}

bool Form1::fitSplit() {
    const int w = clientWidth();
    const int h = clientHeight();
    // Nothing can show in an area this small; the fit waits for a real one.
    if (w < 2 * kGap + 2 || h < 2 * kGap + 2)
        return false;
    splitterDrag.splitToFit = false;
    const int x = panes.songview2.left - kGap;
    const int y = panes.playlistview.top - kGap;
    const int fx = fitted(x, w);
    const int fy = fitted(y, h);
    if (fx == x && fy == y)
        return false;
    panes.songview2.left = fx + kGap;
    panes.playlistview.width = fx;
    panes.playlistview.top = panes.songview2.top = fy + kGap;
    return true;
}

void Form1::placeHorizontalSplitter(int& y) {
    const int h = clientHeight();
    if (y < kMinPane)
        y = kMinPane;

    panes.imgSplitter.top = y;
    setWidth(panes.imgSplitter, panes.songview.width - 45);
    if (y < h + kGap) {
        setHeight(panes.songview, y);
        panes.playlistview.top = y + kGap;
        setHeight(panes.playlistview, h - y - kGap);
        panes.songview2.top = y + kGap;
        setHeight(panes.songview2, h - y - kGap);
    } else {
        setHeight(panes.songview, h - kGap);
        panes.playlistview.top = y + kGap;
        panes.songview2.top = y + kGap;
    }
    panes.imgSplitter2.top = y + kGap;
    setHeight(panes.imgSplitter2, h - y - kGap);
    panes.changed();
}

void Form1::placeVerticalSplitter(int& x) {
    const int w = clientWidth();
    if (x < kMinPane)
        x = kMinPane;

    setWidth(panes.playlistview, x);
    const int h = panes.playlistview.height;
    StatusBar1.setPanel1Width(x);
    panes.imgSplitter2.left = x;
    setHeight(panes.imgSplitter2, h);
    if (x < clientWidth()) {
        panes.songview2.left = x + kGap;
        setWidth(panes.songview2, w - x - kGap);
        setHeight(panes.songview2, h);
    } else {
        panes.songview2.left = x + kGap;
    }
    panes.changed();
}

void Form1::imgSplitter_MouseDown(int, int) {
    const Rect& bar = panes.imgSplitter;
    panes.picSplitter = {bar.left, bar.top, bar.width, kDragBarThickness};
    panes.picSplitterVisible = true;
    splitterDrag.imgSplitter = true;
    panes.changed();
}

void Form1::imgSplitter_MouseMove(int, int y) {
    if (!splitterDrag.imgSplitter)
        return;
    panes.picSplitter.top = SplitterDrag::barPosition(panes.imgSplitter.top + y, clientHeight(), kMinPane);
    panes.changed();
}

void Form1::imgSplitter_MouseUp(int, int) {
    if (!splitterDrag.imgSplitter)
        return;
    int y = panes.picSplitter.top;
    placeHorizontalSplitter(y);
    panes.picSplitterVisible = false;
    splitterDrag.imgSplitter = false;
    panes.changed();
}

void Form1::imgSplitter2_MouseDown(int, int) {
    const Rect& bar = panes.imgSplitter2;
    panes.picSplitter = {bar.left, bar.top, kDragBarThickness, bar.height};
    panes.picSplitterVisible = true;
    splitterDrag.imgSplitter2 = true;
    panes.changed();
}

void Form1::imgSplitter2_MouseMove(int x, int) {
    if (!splitterDrag.imgSplitter2)
        return;
    // The window's outer width: its normal-state bounds, or when maximised the client width, which a
    // maximised window's frame does not widen.
    const int outer =
        window.state == WindowState::Normal ? static_cast<int>(std::nearbyint(window.width)) : clientWidth();
    panes.picSplitter.left = SplitterDrag::barPosition(panes.imgSplitter2.left + x, outer, kMinPane);
    panes.changed();
}

void Form1::imgSplitter2_MouseUp(int, int) {
    if (!splitterDrag.imgSplitter2)
        return;
    int x = panes.picSplitter.left;
    placeVerticalSplitter(x);
    panes.picSplitterVisible = false;
    splitterDrag.imgSplitter2 = false;
    panes.changed();
}

} // namespace tunedeck
