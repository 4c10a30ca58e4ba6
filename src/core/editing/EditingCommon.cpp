#include "editing/EditingCommon.h"

#include "Form1.h"

namespace tunedeck::editing {

namespace {
constexpr int kOrderColumn = 1;
}

std::string pasteFailureText(const std::string& verb, const std::string& error) {
    return "The following error occured while " + verb + " your song(s): '" + error +
           "'\r\rPlease make sure the playlist you are pasting the song(s) into exists and is not write "
           "protected.";
}

bool arrangedByOrder(const Form1& form) {
    const ListView& list = form.songview2;
    return form.showsPlaylist() && list.sorted() && list.sortKey() == kOrderColumn && list.sortOrder() == 0;
}

void arrangeByOrder(ListView& list) {
    list.setSorted(false);
    list.setSortKey(kOrderColumn);
    list.setSortOrder(0);
    list.setSorted(true);
}

std::string shownPlaylistFile(const Form1& form) {
    return form.showsPlaylist() ? form.songview2.listTag() : std::string();
}

} // namespace tunedeck::editing
