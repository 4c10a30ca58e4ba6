/*
 * Defines Form1 command, mouse and key handlers that return at once, a node lookup that answers
 * false, and label-edit handlers that refuse through their cancel argument. None of them touches
 * the form's state.
 */
#include "Form1.h"

namespace tunedeck {

void Form1::itemdelete_Click() {}
void Form1::renumberItems() {}
void Form1::playList(const std::string&) {}
void Form1::itemopen_Click() {}
void Form1::itemrandom_Click() {}
void Form1::songview_DblClick() {}
void Form1::songview2_DblClick() {}
void Form1::songview_KeyDown(int) {}
void Form1::songview2_KeyDown(int) {}
void Form1::playlistview_DblClick() {}
void Form1::playlistview_KeyPress(int&) {}
void Form1::playlistview_KeyDown(int) {}
bool Form1::nodeExists(const TreeView&, const std::string&) {
    return false;
}
std::string Form1::makeNewPlaylistFile() {
    return {};
}
void Form1::startNewPlaylist() {}
void Form1::itemnewplaylist_Click() {}
void Form1::itemplaylist_Click() {}
// Refuses an edit at its start; the handler below refuses at its end too, so neither relies on the
// other having run.
void Form1::playlistview_BeforeLabelEdit(bool& cancel) {
    cancel = true;
}
void Form1::playlistview_AfterLabelEdit(bool& cancel, const std::string&) {
    cancel = true;
}
void Form1::itemreload_Click() {}
void Form1::itemedit_Click() {}

} // namespace tunedeck
