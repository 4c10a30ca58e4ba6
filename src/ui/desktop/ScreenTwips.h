#pragma once

// The primary screen's twips per pixel (1440 to the logical inch), 15 when the screen gives no density.
double screenTwipsPerPixelX();
double screenTwipsPerPixelY();
