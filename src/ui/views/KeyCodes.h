#pragma once

// The key codes the handlers take (13 Enter, 46 Delete, 65 A, ...), from Qt's key numbers; 0 for keys
// without one.
int legacyKeyCode(int qtKey);

// The button numbers the mouse handlers take (1 left, 2 right, 4 middle); 0 for other buttons.
int legacyButtonCode(int qtButton);
