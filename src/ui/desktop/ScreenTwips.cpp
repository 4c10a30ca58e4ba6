/*
 * Works out the primary screen's twips per pixel and turns each screen's usable area into twips at
 * factors the caller passes in.
 */
#include "desktop/ScreenTwips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

double logicalDpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96;
    // Keeps the divisor above zero: a density of 0 gives 1440 / 96 = 15, not infinity.
    return dpi > 0 ? dpi : 96;
}

} // namespace

double screenTwipsPerPixelX() {
    return 1440.0 / logicalDpi(true);
}

double screenTwipsPerPixelY() {
    return 1440.0 / logicalDpi(false);
}

std::vector<tunedeck::Rect> screenAreasInTwips(double twipsPerPixelX, double twipsPerPixelY) {
    std::vector<tunedeck::Rect> areas;
    const auto twips = [](int pixels, double factor) {
        // Rounds to the nearest twip: 3 pixels at 7.5 make 22.5 and give 23, where the cast alone
        // would give 22.
        return static_cast<int>(std::lround(pixels * factor));
    };
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        areas.push_back({twips(r.x(), twipsPerPixelX), twips(r.y(), twipsPerPixelY),
                         twips(r.width(), twipsPerPixelX), twips(r.height(), twipsPerPixelY)});
    }
    return areas;
}
