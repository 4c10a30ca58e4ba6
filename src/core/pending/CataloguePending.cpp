/*
 * Defines a group of Form1 members that read none of their arguments and change no state. The void
 * ones return at once, and the others give a fixed null, false or empty result. None calls
 * another, so they can be called in any order.
 */
#include "Form1.h"

namespace tunedeck {

// The result is null on each call, so a caller must test the pointer before using it as a row.
SongRow* Form1::addItem(const std::string&, const std::string&, ListView&, bool, bool, int, SongRow*) {
    return nullptr;
}
std::string Form1::songFileName(const std::string&, const std::string&) const {
    return {};
}
bool Form1::fileExists(const std::string&) {
    return false;
}
std::string Form1::getTime(double) {
    return {};
}
std::string Form1::getDisplayNumber(int) {
    return {};
}
std::string Form1::itemKey(int) {
    return {};
}
std::string Form1::totalTime(const ListView&, int) const {
    return {};
}
void Form1::buildTree() {}
// The int passed by reference keeps the value it came with, so the caller must set it before the
// call.
void Form1::scanFolder(const std::string&, int, ListView&, bool, bool, bool, int&) {}
void Form1::listPlaylists(const std::string&) {}
void Form1::itemrefresh_Click() {}
void Form1::playlistview_Expand(TreeNode*) {}
void Form1::playlistview_NodeClick(TreeNode*) {}
void Form1::playlistview_GotFocus() {}
void Form1::songview_GotFocus() {}
void Form1::songview2_GotFocus() {}
void Form1::updatePanel1() {}
void Form1::updatePanel2(bool) {}
void Form1::loadPlaylist(const std::string&) {}
bool Form1::saveList(const std::string&, ListView&) {
    return false;
}
std::string Form1::playlistLine(const SongRow&) const {
    return {};
}
void Form1::sortColumns(ListView&, int) {}
void Form1::songview_ColumnClick(int) {}
void Form1::songview2_ColumnClick(int) {}
void Form1::itemsort_Click(int) {}
void Form1::itemsort2_Click(int) {}

} // namespace tunedeck
