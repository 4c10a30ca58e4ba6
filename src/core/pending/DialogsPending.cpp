/*
 * Answers whether a list has any selected rows; the other Form1 members here return at once and
 * change nothing.
 */
#include "Form1.h"

namespace tunedeck {

bool Form1::anySelected(const ListView& list) {
    return list.selectedCount() > 0;
}
void Form1::showEditMenu(bool) {}
void Form1::menuedit_Click() {}
void Form1::menuview_Click() {}
void Form1::songview_MouseUp(int) {}
void Form1::songview2_MouseUp(int) {}
void Form1::playlistview_MouseUp(int) {}
void Form1::itemproperties_Click() {}
void Form1::menuoptions_Click() {}
void Form1::showOptionsDialog() {}

} // namespace tunedeck
