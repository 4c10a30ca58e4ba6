/*
 * Builds the whole menu tree in one pass: a top-level menu is added with a null parent, and its
 * items are then added under the pointer that returns. The names are keys shared with the command
 * table and the enabling rules, so a rename here must be made there too. Items start with the
 * state given here, and the menu rules adjust it later.
 */
#include "menus/MenuTree.h"

#include "models/Menu.h"

#include <array>

namespace tunedeck {

namespace {

// The position is the index the sort handlers receive, from 0 for "By Name" to 6 for "By Size", so
// a new order here changes what each choice passes on.
constexpr std::array<const char*, 7> kSortCaptions = {"By Name",   "By Order",    "By Artist", "By Album",
                                                      "By Length", "By Category", "By Size"};

// Gives all the items one name and no shortcut; only the index tells them apart.
void addSortItems(Menu& menu, MenuItem* arrange, const char* name) {
    for (int i = 0; i < static_cast<int>(kSortCaptions.size()); ++i)
        menu.add(arrange, name, kSortCaptions[static_cast<std::size_t>(i)], {}, i);
}

} // namespace

void buildMenus(Menu& menu) {
    MenuItem* file = menu.add(nullptr, "menufile", "&File");
    menu.add(file, "itemnewplaylist", "&New Playlist", "Ctrl+N");
    // The focused pane's own commands, for those who look for them in the bar: the keys stay the panes'
    // (and Alt+Return the pop-up's), so the items only show them.
    menu.add(file, "sepfilepane", "-");
    // These four have names of their own because menufile_Click copies the pop-up items' enabled
    // state onto them.
    menu.add(file, "fileopen", "&Play")->keyHint = "Return";
    menu.add(file, "filedelete", "&Delete")->keyHint = "Del";
    menu.add(file, "filerename", "Re&name")->keyHint = "F2";
    menu.add(file, "fileproperties", "P&roperties")->keyHint = "Alt+Return";
    menu.add(file, "seppyt", "-");
    menu.add(file, "itemexit", "&Exit", "Ctrl+Q");

    MenuItem* edit = menu.add(nullptr, "menuedit", "&Edit");
    menu.add(edit, "itemcut", "Cu&t", "Ctrl+X");
    menu.add(edit, "itemcopy", "&Copy", "Ctrl+C");
    menu.add(edit, "itempaste", "&Paste", "Ctrl+V");
    menu.add(edit, "seppy3", "-");
    menu.add(edit, "itemselectall", "Select &All", "Ctrl+A");
    menu.add(edit, "iteminvertselection", "&Invert Selection");
    menu.add(edit, "sepfind", "-");
    menu.add(edit, "itemfind", "&Find", "Ctrl+F");

    MenuItem* view = menu.add(nullptr, "menuview", "&View");
    // A different name from the pop-up's "itemsort" sends these to their own handler, and lets
    // menuview_Click disable this sub-menu alone.
    addSortItems(menu, menu.add(view, "menuarrange2", "&Arrange"), "itemsort2");
    menu.add(view, "itemrefresh", "&Refresh", "F5");
    menu.add(view, "sep10", "-");
    menu.add(view, "menuoptions", "&Options");

    // The panes' shared pop-up: part of the menu tree, never shown in the bar.
    MenuItem* popup = menu.add(nullptr, "contextmenu", "&Listview1ContextMenu");
    menu.setVisible(*popup, false);
    menu.add(popup, "itemopen", "&Play");
    menu.add(popup, "itemrandom", "&Random Play");
    menu.add(popup, "itemplaylist", "&Make Playlist");
    // Only a personal playlist's pop-up in the tree shows these three.
    menu.setVisible(*menu.add(popup, "itemedit", "&Edit with Notepad"), false);
    menu.setVisible(*menu.add(popup, "sepreload", "-"), false);
    menu.setVisible(*menu.add(popup, "itemreload", "Re&load"), false);
    menu.add(popup, "sepedit", "-");
    // The Edit menu's items already hold the keys for these three, so none is given here.
    menu.add(popup, "itemcut2", "Cu&t");
    menu.add(popup, "itemcopy2", "&Copy");
    menu.add(popup, "itempaste2", "&Paste");
    menu.add(popup, "sep1", "-");
    // Only the starting caption: setUpPopup switches it between "&Delete" and "&Remove" by
    // context.
    menu.add(popup, "itemdelete", "&Delete");
    menu.add(popup, "itemrename", "Re&name");
    menu.add(popup, "sep4", "-");
    addSortItems(menu, menu.add(popup, "menuarrange", "&Arrange"), "itemsort");
    menu.add(popup, "sep3", "-");
    // The one pop-up item with a real shortcut; contextmenu_Shortcut sets its state for the
    // focused pane.
    menu.add(popup, "itemproperties", "P&roperties", "Alt+Return");

    MenuItem* help = menu.add(nullptr, "menuhelp", "&Help");
    menu.add(help, "itemabout", "&About");
}

} // namespace tunedeck
