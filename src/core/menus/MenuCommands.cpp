/*
 * Turns a chosen menu item's name into a call on Form1. menu_Click looks the name up in one fixed
 * table, checks that the item exists and is usable, then runs the handler with the item's index.
 * It takes the enabled flags as they stand, so menu_AboutToShow, which has them refreshed for the
 * File, Edit and View menus and the pop-up, must run before a choice is made.
 */
#include "Form1.h"

#include <functional>
#include <unordered_map>

namespace tunedeck {

namespace {

using Command = std::function<void(Form1&, int)>;

// Drops the index, so that handlers without a parameter fit the same table type as the sort
// handlers.
template <void (Form1::*handler)()> Command plain() {
    return [](Form1& form, int) { (form.*handler)(); };
}

// For items that share one name and differ by index: "itemsort2" with index 3 ("By Album") calls
// itemsort2_Click(3).
template <void (Form1::*handler)(int)> Command indexed() {
    return [](Form1& form, int index) { (form.*handler)(index); };
}

const std::unordered_map<std::string, Command>& commands() {
    // The pop-up's Cut, Copy and Paste run the same commands as the Edit menu's.
    static const std::unordered_map<std::string, Command> table = {
        {"itemnewplaylist", plain<&Form1::itemnewplaylist_Click>()},
        {"itemexit", plain<&Form1::itemexit_Click>()},
        {"itemcut", plain<&Form1::itemcut_Click>()},
        {"itemcopy", plain<&Form1::itemcopy_Click>()},
        {"itempaste", plain<&Form1::itempaste_Click>()},
        {"itemselectall", plain<&Form1::itemselectall_Click>()},
        {"iteminvertselection", plain<&Form1::iteminvertselection_Click>()},
        {"itemsort2", indexed<&Form1::itemsort2_Click>()},
        {"itemrefresh", plain<&Form1::itemrefresh_Click>()},
        {"menuoptions", plain<&Form1::menuoptions_Click>()},
        {"itemopen", plain<&Form1::itemopen_Click>()},
        {"itemrandom", plain<&Form1::itemrandom_Click>()},
        {"itemplaylist", plain<&Form1::itemplaylist_Click>()},
        {"itemedit", plain<&Form1::itemedit_Click>()},
        {"itemreload", plain<&Form1::itemreload_Click>()},
        {"itemcut2", plain<&Form1::itemcut_Click>()},
        {"itemcopy2", plain<&Form1::itemcopy_Click>()},
        {"itempaste2", plain<&Form1::itempaste_Click>()},
        {"itemdelete", plain<&Form1::itemdelete_Click>()},
        {"itemrename", plain<&Form1::itemrename_Click>()},
        {"itemsort", indexed<&Form1::itemsort_Click>()},
        {"itemproperties", plain<&Form1::itemproperties_Click>()},
        {"itemabout", plain<&Form1::itemabout_Click>()},
        // The File menu's pane items are the pop-up's commands.
        {"fileopen", plain<&Form1::itemopen_Click>()},
        {"filedelete", plain<&Form1::itemdelete_Click>()},
        {"filerename", plain<&Form1::itemrename_Click>()},
        {"fileproperties", plain<&Form1::itemproperties_Click>()},
        {"itemfind", plain<&Form1::itemfind_Click>()},
    };
    return table;
}

// A disabled item, or one inside a disabled sub-menu, cannot be chosen; its shortcut does nothing either.
bool usable(const MenuItem& item) {
    // Visibility is deliberately no part of this test: buildMenus hides the pop-up's root, and its
    // items must still be choosable.
    for (const MenuItem* it = &item; it; it = it->parent()) {
        if (!it->enabled())
            return false;
    }
    return true;
}

} // namespace

void Form1::menu_Click(const std::string& name, int index) {
    auto command = commands().find(name);
    // Both calls return the same static table, so the two iterators can be compared. Names without
    // a command, such as "menuhelp", end here.
    if (command == commands().end())
        return;
    // The index is needed as well as the name, since seven sort items share each sort name.
    const MenuItem* item = menu.find(name, index);
    if (!item || !usable(*item))
        return;
    command->second(*this, index);
}

// Names not listed here, such as "menuhelp", need no refresh and are ignored.
void Form1::menu_AboutToShow(const std::string& name) {
    if (name == "menufile")
        menufile_Click();
    else if (name == "menuedit")
        menuedit_Click();
    else if (name == "menuview")
        menuview_Click();
    else if (name == "contextmenu")
        contextmenu_Shortcut();
}

} // namespace tunedeck
