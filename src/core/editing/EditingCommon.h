#pragma once

#include "models/ListView.h"

#include <string>

namespace tunedeck {

class Form1;

namespace editing {

// The messages of failed clipboard commands and drops; `verb` is "pasting" or "cutting".
std::string pasteFailureText(const std::string& verb, const std::string& error);

// True when songview2 shows a playlist arranged by its order column, ascending: display positions are
// then playlist positions.
bool arrangedByOrder(const Form1& form);

// The one file an edit of songview2 writes: the playlist songview2 shows, by its list tag, exactly as
// listed (letter case included); "" while it shows a group or nothing, and then nothing is written. The
// tree's selection plays no part: the keyboard can move it to a node that is not (yet) shown.
std::string shownPlaylistFile(const Form1& form);

} // namespace editing
} // namespace tunedeck
