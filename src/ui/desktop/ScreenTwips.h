#pragma once

#include "models/PaneGeometry.h"

#include <vector>

// The primary screen's twips per pixel (1440 to the logical inch), 15 when the screen gives no density.
double screenTwipsPerPixelX();
double screenTwipsPerPixelY();

// The screens' available areas (without the desktop's panels) in twips, at the given factors.
std::vector<tunedeck::Rect> screenAreasInTwips(double twipsPerPixelX, double twipsPerPixelY);
