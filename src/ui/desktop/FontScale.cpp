#include "desktop/FontScale.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>

FontScale FontScale::of(const QFont& font, double twipsPerPixelX, double twipsPerPixelY) {
    // The average over the letters, as the design font's width is measured, rather than what the font
    // itself claims as its average.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    const double letter = metrics.horizontalAdvance(letters) / letters.size() * twipsPerPixelX;
    const double line = metrics.height() * twipsPerPixelY;
    return {std::max(1.0, letter / kDesignLetterTwips), std::max(1.0, line / kDesignLineTwips)};
}
