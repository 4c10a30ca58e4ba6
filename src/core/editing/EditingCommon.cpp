/*
 * Works out from a list's tag and sort state whether it shows a playlist, whether its rows stand
 * in playlist order, and which file an edit of it writes.
 */
#include "editing/EditingCommon.h"

#include "catalogue/NodeKinds.h"
#include "playlists/PlaylistOrder.h"

namespace tunedeck::editing {

bool showsPlaylist(const ListView& shown) {
    const std::string& tag = shown.listTag();
    return !tag.empty() && tag != kGroupTag;
}

bool arrangedByOrder(const ListView& shown) {
    return showsPlaylist(shown) && shown.sorted() && shown.sortKey() == playlists::kOrderColumn &&
           shown.sortOrder() == 0;
}

std::string shownPlaylistFile(const ListView& shown) {
    return showsPlaylist(shown) ? shown.listTag() : std::string();
}

} // namespace tunedeck::editing
