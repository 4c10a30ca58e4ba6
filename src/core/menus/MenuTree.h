#pragma once

namespace tunedeck {

class Menu;

// Builds the main window's menu bar and its hidden pop-up menu, with every item's name, caption and shortcut.
void buildMenus(Menu& menu);

} // namespace tunedeck
