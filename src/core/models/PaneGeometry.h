#pragma once

#include "models/Signal.h"

#include <algorithm>
#include <string>

namespace tunedeck {

// A rectangle in twips.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The main window as the core sees it. Bounds are the outer bounds of the normal state, in twips; the
// client size is in pixels as the window system reports it.
struct WindowModel {
    // The smallest outer width and height of the normal state; the front end holds the window to it too.
    static constexpr int kMinimumSize = 1500;

    std::string caption;
    WindowState state = WindowState::Normal;
    double left = 1392;
    double top = 1800;
    double width = 7260;
    double height = 6432;
    int clientWidthPx = 476;
    int clientHeightPx = 381; // below the menu bar, status bar included
    int statusBarHeightPx = 21;

    // The core asks for a new outer size or state; the front end applies it and reports back.
    Signal<> changed;
};

// Where the panes and bars stand, in twips, and what is shown.
struct PaneGeometry {
    Rect songview{480, 180, 6672, 2472};
    Rect playlistview{360, 2940, 2172, 2352};
    Rect songview2{2580, 2940, 4572, 2172};
    Rect imgSplitter{120, 2700, 6696, 72};
    Rect imgSplitter2{240, 360, 96, 4932};
    Rect picSplitter{0, 2820, 6912, 72};
    bool panesVisible = false;
    bool picSplitterVisible = false;
    // The find bar stands over the top of songview's place, and only while it shows: hidden, it takes
    // nothing and the panes lie as the layout puts them.
    bool findBarVisible = false;
    int findBarHeight = 330;

    Rect findBar() const {
        return {songview.left, songview.top, songview.width,
                findBarVisible ? std::clamp(findBarHeight, 0, std::max(songview.height, 0)) : 0};
    }
    // Where songview shows: its place less the find bar's height.
    Rect songviewShown() const {
        const int bar = findBar().height;
        return {songview.left, songview.top + bar, songview.width, songview.height - bar};
    }

    Signal<> changed;
};

} // namespace tunedeck
