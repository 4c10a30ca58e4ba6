#include "Form1.h"
#include "menus/KeyCodes.h"

namespace tunedeck {

// Enter and Delete in a song list run the same commands as the menus' Play and Delete.
void Form1::songview_KeyDown(int keyCode) {
    if (keyCode == kEnter)
        itemopen_Click();
    else if (keyCode == kDelete)
        itemdelete_Click();
}

void Form1::songview2_KeyDown(int keyCode) {
    if (keyCode == kEnter)
        itemopen_Click();
    else if (keyCode == kDelete)
        itemdelete_Click();
}

} // namespace tunedeck
