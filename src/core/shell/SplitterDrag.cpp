/*
 * Clamps a drag bar's position: extent 800 and margin 500 turn 600 into 300.
 */
#include "shell/SplitterDrag.h"

namespace tunedeck {

int SplitterDrag::barPosition(int position, int extent, int margin) {
    if (position < margin)
        return margin;
    if (position > extent - margin)
        return extent - margin;
    return position;
}

} // namespace tunedeck
