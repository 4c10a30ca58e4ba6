#include "shell/WindowPlacement.h"

#include <algorithm>

namespace tunedeck {

namespace {

double overlap(double start, double length, int screenStart, int screenLength) {
    const double from = std::max(start, static_cast<double>(screenStart));
    const double to = std::min(start + length, static_cast<double>(screenStart) + screenLength);
    return std::max(0.0, to - from);
}

double overlapArea(const WindowBounds& b, const Rect& screen) {
    return overlap(b.left, b.width, screen.left, screen.width) *
           overlap(b.top, b.height, screen.top, screen.height);
}

// A length at least `minimum` and at most the screen's, and a start that puts it on the screen whole (at
// the screen's start when it cannot be).
void fitSpan(double& start, double& length, int screenStart, int screenLength, int minimum) {
    length = std::min(std::max(length, static_cast<double>(minimum)), static_cast<double>(screenLength));
    length = std::max(length, 0.0);
    const double last = static_cast<double>(screenStart) + screenLength - length;
    start =
        std::clamp(start, static_cast<double>(screenStart), std::max(last, static_cast<double>(screenStart)));
}

} // namespace

WindowBounds placeOnScreens(const WindowBounds& bounds, const std::vector<Rect>& screens, int minimum) {
    std::vector<Rect> areas;
    for (const Rect& screen : screens) {
        // A mirrored screen repeats another's area: counted twice, it would cover a part that is off.
        if (screen.width > 0 && screen.height > 0 &&
            std::find(areas.begin(), areas.end(), screen) == areas.end())
            areas.push_back(screen);
    }
    if (areas.empty())
        return bounds;
    const double area = std::max(bounds.width, 0.0) * std::max(bounds.height, 0.0);
    double covered = 0;
    const Rect* best = &areas.front();
    double bestOverlap = 0;
    for (const Rect& screen : areas) {
        const double o = overlapArea(bounds, screen);
        covered += o;
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &screen;
        }
    }
    // A window across two screens side by side is on them whole, and stays where the user put it.
    if (area > 0 && covered >= area && bounds.width >= minimum && bounds.height >= minimum)
        return bounds;
    WindowBounds placed = bounds;
    fitSpan(placed.left, placed.width, best->left, best->width, minimum);
    fitSpan(placed.top, placed.height, best->top, best->height, minimum);
    return placed;
}

} // namespace tunedeck
