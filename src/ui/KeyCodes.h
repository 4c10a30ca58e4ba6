#pragma once

// The key codes the handlers take (13 Enter, 46 Delete, 65 A, ...), from Qt's key numbers; 0 for keys
// without one.
int legacyKeyCode(int qtKey);
