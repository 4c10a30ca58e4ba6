#include "editing/EditingCommon.h"

#include "catalogue/NodeKinds.h"
#include "playlists/PlaylistOrder.h"

namespace tunedeck::editing {

std::string pasteFailureText(const std::string& verb, const std::string& error) {
    return "The following error occured while " + verb + " your song(s): '" + error +
           "'\r\rPlease make sure the playlist you are pasting the song(s) into exists and is not write "
           "protected.";
}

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
