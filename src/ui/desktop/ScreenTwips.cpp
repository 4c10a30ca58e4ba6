/*
 * Turns the primary screen's logical density into twips per pixel for each axis: 96 dots per inch
 * gives 15, 144 gives 10.
 */
#include "desktop/ScreenTwips.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

double logicalDpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96;
    // A density of zero would make both callers divide by zero.
    return dpi > 0 ? dpi : 96;
}

} // namespace

double screenTwipsPerPixelX() {
    return 1440.0 / logicalDpi(true);
}

double screenTwipsPerPixelY() {
    return 1440.0 / logicalDpi(false);
}
