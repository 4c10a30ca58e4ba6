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

// Arranges a list by its order column, ascending, with sorting on.
void arrangeByOrder(ListView& list);

// The playlist file a drop or paste writes: the selected playlist node's file, or the list's own tag.
std::string shownPlaylistFile(const Form1& form);

// The file the commands that rewrite a playlist by its name write: the playlist folder, the selected
// node's name and ".m3u".
std::string namedPlaylistFile(const Form1& form);

} // namespace editing
} // namespace tunedeck
