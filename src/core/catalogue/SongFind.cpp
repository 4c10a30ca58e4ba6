#include "Form1.h"

#include "catalogue/SongFilter.h"
#include "menus/KeyCodes.h"

namespace tunedeck {

namespace {

// What a find looks through in songview: Name, Artist, Album and Category.
const std::vector<int>& findColumns() {
    static const std::vector<int> columns = {0, 1, 2, 4};
    return columns;
}

} // namespace

void Form1::itemfind_Click() {
    if (!panes.findBarVisible) {
        panes.findBarVisible = true;
        panes.changed();
    }
    windowHost.focusFindBar();
}

void Form1::txtFind_Change(const std::string& text) {
    if (text == findText)
        return;
    findText = text;
    catalogue::SongFilter filter(findText, findColumns());
    if (filter.empty())
        songview.setFilter({});
    else
        songview.setFilter([filter = std::move(filter)](const SongRow& row) { return filter.matches(row); });
    updatePanel1();
}

void Form1::txtFind_KeyDown(int keyCode) {
    if (keyCode == kEnter) {
        // Enter takes the user to the songs found, the first of them chosen when none is, so that Copy,
        // Play or a drag act on a found song at once.
        if (songview.selectedCount() == 0 && songview.shownCount() > 0) {
            SongRow* first = songview.shownAt(0);
            songview.setCurrent(first);
            songview.setSelected(first, true);
            songview.ensureVisible(first);
        }
        windowHost.setFocus(Pane::songview);
        return;
    }
    if (keyCode != kEscape)
        return;
    txtFind_Change("");
    panes.findBarVisible = false;
    panes.changed();
    windowHost.setFocus(Pane::songview);
}

} // namespace tunedeck
