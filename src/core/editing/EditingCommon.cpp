#include "editing/EditingCommon.h"

#include "Form1.h"
#include "playlists/PlaylistOrder.h"

namespace tunedeck::editing {

std::string pasteFailureText(const std::string& verb, const std::string& error) {
    return "The following error occured while " + verb + " your song(s): '" + error +
           "'\r\rPlease make sure the playlist you are pasting the song(s) into exists and is not write "
           "protected.";
}

bool arrangedByOrder(const Form1& form) {
    const ListView& list = form.songview2;
    return form.showsPlaylist() && list.sorted() && list.sortKey() == playlists::kOrderColumn &&
           list.sortOrder() == 0;
}

std::string shownPlaylistFile(const Form1& form) {
    return form.showsPlaylist() ? form.songview2.listTag() : std::string();
}

} // namespace tunedeck::editing
