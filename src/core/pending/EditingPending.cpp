/*
 * Fixes the drop effect each song view offers when a drag starts and turns down label edits. The
 * remaining drag, clipboard and selection members leave the form as it was.
 */
#include "Form1.h"

namespace tunedeck {

int Form1::songview_OLEStartDrag() {
    return kDropEffectCopy;
}
int Form1::songview2_OLEStartDrag() {
    return kDropEffectMove;
}
std::string Form1::songview_OLESetData() const {
    return {};
}
std::string Form1::songview2_OLESetData() const {
    return {};
}
void Form1::songview2_OLEDragOver(int) {}
void Form1::songview2_OLEDragDrop(const std::optional<std::string>&, int) {}
void Form1::itemcut_Click() {}
void Form1::itemcopy_Click() {}
void Form1::itempaste_Click() {}
void Form1::itemselectall_Click() {}
void Form1::iteminvertselection_Click() {}
void Form1::itemrename_Click() {}
// Refusal goes back through cancel alone; the string passed by reference is left unchanged.
void Form1::songview_AfterLabelEdit(bool& cancel, std::string&) {
    cancel = true;
}
void Form1::songview2_AfterLabelEdit(bool& cancel, std::string&) {
    cancel = true;
}

} // namespace tunedeck
