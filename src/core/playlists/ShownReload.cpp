#include "Form1.h"

namespace tunedeck {

void Form1::reloadShownPlaylist() {
    if (!showsPlaylist())
        return;
    const std::string path = songview2.listTag();
    songview2.clear();
    loadPlaylist(path);
}

} // namespace tunedeck
