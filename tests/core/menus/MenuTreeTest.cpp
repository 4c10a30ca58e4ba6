#include "menus/MenuTree.h"
#include "Form1.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;

namespace {

// One line per item, indented by depth: name, index when in an array, caption, shortcut, and
// "hidden" for an item that starts hidden.
void describe(const MenuItem& item, int depth, std::vector<std::string>& out) {
    for (const auto& child : item.children()) {
        std::string line(static_cast<std::size_t>(depth * 2), ' ');
        line += child->name;
        if (child->index >= 0)
            line += "(" + std::to_string(child->index) + ")";
        line += " " + child->caption;
        if (!child->shortcut.empty())
            line += " [" + child->shortcut + "]";
        if (!child->keyHint.empty())
            line += " {" + child->keyHint + "}";
        if (!child->visible())
            line += " hidden";
        if (!child->enabled())
            line += " disabled";
        out.push_back(line);
        describe(*child, depth + 1, out);
    }
}

std::vector<std::string> sortItems(const std::string& name, int depth) {
    const char* captions[] = {"By Name",   "By Order",    "By Artist", "By Album",
                              "By Length", "By Category", "By Size"};
    std::vector<std::string> out;
    for (int i = 0; i < 7; ++i)
        out.push_back(std::string(static_cast<std::size_t>(depth * 2), ' ') + name + "(" + std::to_string(i) +
                      ") " + captions[i]);
    return out;
}

} // namespace

// The whole tree: every menu, item, caption, shortcut and separator in design order, both Arrange
// sub-menus with their seven sort items, and the pop-up hidden from the bar with its three hidden items.
TEST(MenuTree, BuildsTheDesignTree) {
    Menu menu;
    buildMenus(menu);
    std::vector<std::string> lines;
    describe(menu.root(), 0, lines);

    std::vector<std::string> expected = {
        "menufile &File",
        "  itemnewplaylist &New Playlist [Ctrl+N]",
        "  sepfilepane -",
        "  fileopen &Play {Return}",
        "  filedelete &Delete {Del}",
        "  filerename Re&name {F2}",
        "  fileproperties P&roperties {Alt+Return}",
        "  seppyt -",
        "  itemexit &Exit [Ctrl+Q]",
        "menuedit &Edit",
        "  itemcut Cu&t [Ctrl+X]",
        "  itemcopy &Copy [Ctrl+C]",
        "  itempaste &Paste [Ctrl+V]",
        "  seppy3 -",
        "  itemselectall Select &All [Ctrl+A]",
        "  iteminvertselection &Invert Selection",
        "  sepfind -",
        "  itemfind &Find [Ctrl+F]",
        "menuview &View",
        "  menuarrange2 &Arrange",
    };
    for (const std::string& s : sortItems("itemsort2", 2))
        expected.push_back(s);
    for (const char* s :
         {"  itemrefresh &Refresh [F5]", "  sep10 -", "  menuoptions &Options",
          "contextmenu &Listview1ContextMenu hidden", "  itemopen &Play", "  itemrandom &Random Play",
          "  itemplaylist &Make Playlist", "  itemedit &Edit with Notepad hidden", "  sepreload - hidden",
          "  itemreload Re&load hidden", "  sepedit -", "  itemcut2 Cu&t", "  itemcopy2 &Copy",
          "  itempaste2 &Paste", "  sep1 -", "  itemdelete &Delete", "  itemrename Re&name", "  sep4 -",
          "  menuarrange &Arrange"})
        expected.push_back(s);
    for (const std::string& s : sortItems("itemsort", 2))
        expected.push_back(s);
    for (const char* s :
         {"  sep3 -", "  itemproperties P&roperties [Alt+Return]", "menuhelp &Help", "  itemabout &About"})
        expected.push_back(s);

    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(menu.item("sep4").isSeparator());
    EXPECT_FALSE(menu.item("itemdelete").isSeparator());
}

// Menu clicks reach their commands: Exit asks the window to close, About shows the box, a name without
// a command and a disabled item do nothing.
TEST(MenuCommands, DispatchesByNameAndHonoursDisabledItems) {
    FakePlatform platform;
    Form1 form(platform);
    form.menu_Click("itemexit");
    EXPECT_EQ(platform.closeRequests, 1);
    form.menu_Click("itemabout");
    EXPECT_EQ(platform.aboutShown, 1);
    form.menu_Click("sep1");
    form.menu_Click("menufile");
    form.menu_Click("nosuchitem");

    form.menu.setEnabled("itemexit", false);
    form.menu_Click("itemexit");
    form.menu.setEnabled("itemexit", true);
    form.menu.setEnabled("menuhelp", false);
    form.menu_Click("itemabout");
    EXPECT_EQ(platform.closeRequests, 1);
    EXPECT_EQ(platform.aboutShown, 1);
}
