#pragma once

namespace tunedeck {

// A drag of one of the two grab bars between the panes, and the fit of the split read at start-up.
struct SplitterDrag {
    bool imgSplitter = false;  // the bar above the lower song list is being dragged
    bool imgSplitter2 = false; // the bar right of the tree is being dragged
    // The split read at start-up may come from a larger screen: it is fitted to the client area once, at
    // the first layout with the panes shown (a window opened minimised waits for its restore).
    bool splitToFit = false;

    // Where the drag bar goes for a pointer at `position` (twips) along an `extent`: at least `margin`
    // from either end; where the extent has no room for both, `margin` only for a pointer before it.
    static int barPosition(int position, int extent, int margin);
};

} // namespace tunedeck
