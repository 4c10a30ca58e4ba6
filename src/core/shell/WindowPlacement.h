#pragma once

#include "models/PaneGeometry.h"

#include <vector>

namespace tunedeck {

// The outer bounds of the window's normal state, in twips.
struct WindowBounds {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WindowBounds&) const = default;
};

// Saved bounds brought onto the screens there are now (their areas free of panels, in twips). Bounds that
// lie wholly on the screens stay as they are. Others, saved on a screen that is gone or larger, go onto
// the screen they overlap most (the first when they overlap none): at least `minimum` and at most that
// screen's size, and moved no further than it takes to lie on it whole. Without screens they stay.
WindowBounds placeOnScreens(const WindowBounds& bounds, const std::vector<Rect>& screens, int minimum);

} // namespace tunedeck
