#pragma once

#include "models/ListView.h"

#include <string>

namespace tunedeck {

namespace editing {

// True when `shown` (songview2) shows a playlist: its list tag is neither "" nor "group".
bool showsPlaylist(const ListView& shown);

// True when songview2 shows a playlist arranged by its order column, ascending: display positions are
// then playlist positions.
bool arrangedByOrder(const ListView& shown);

// The one file an edit of songview2 writes: the playlist songview2 shows, by its list tag, exactly as
// listed (letter case included); "" while it shows a group or nothing, and then nothing is written. The
// tree's selection plays no part: the keyboard can move it to a node that is not (yet) shown.
std::string shownPlaylistFile(const ListView& shown);

} // namespace editing
} // namespace tunedeck
