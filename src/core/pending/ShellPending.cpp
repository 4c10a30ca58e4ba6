/*
 * Defines menu handlers and a menu builder that return at once, leaving the Menu as it was passed.
 */
#include "Form1.h"
#include "dialogs/MenuTree.h"

namespace tunedeck {

void Form1::itemabout_Click() {}
void Form1::menu_Click(const std::string&, int) {}
void Form1::menu_AboutToShow(const std::string&) {}
void buildMenus(Menu&) {}

} // namespace tunedeck
