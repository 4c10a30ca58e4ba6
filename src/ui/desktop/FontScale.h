#pragma once

class QFont;

// The window's twips were laid out for an 8-point MS Sans Serif at 96 dots an inch: letters 6 pixels wide
// on average (90 twips) and lines 13 pixels high (195 twips). A larger font on screen makes the dialogs and
// the default column widths larger by as much, across and down; a smaller one leaves the twips as the
// minimum.
struct FontScale {
    static constexpr double kDesignLetterTwips = 90;
    static constexpr double kDesignLineTwips = 195;

    double x = 1;
    double y = 1;

    // How much larger `font` is than the design font, measured in twips at the screen's twips per pixel.
    static FontScale of(const QFont& font, double twipsPerPixelX, double twipsPerPixelY);
};
