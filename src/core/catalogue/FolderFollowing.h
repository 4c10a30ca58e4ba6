#pragma once

#include "catalogue/FolderStamp.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tunedeck {

// What following the folders keeps from one batch of changes to the next: every folder of the songs
// folder's tree the last walk came to, by category path ("" for the songs folder itself), and how its
// changes are seen; the same of the playlist folder; and when the timer last looked.
class FollowedFolders {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The timer's clock; a test sets its own.
    Clock clock = [] { return std::chrono::steady_clock::now(); };

    struct Folder {
        // Walked into, so watched; a folder passed over or that could not be opened is only known, so that
        // it is not taken for a new one each time its parent changes.
        bool entered = false;
        // Its changes are found by the timer from its change times, not from events.
        bool polled = false;
        // As the walk opened it, then as it was when its watch began or the timer last looked.
        FolderStamp stamp;
    };
    std::map<std::string, Folder, std::less<>> folders;
    Folder playlists;
    // The folders as they were watched: changes of a folder met since then are applied as these stand.
    std::string songsRoot;
    std::string playlistRoot;

    // The songs folder went away; the rows stay until it comes back.
    bool songsGone = false;
    // What the notice says about watching, shown again when the songs folder comes back.
    std::string watchNotice;
    std::chrono::steady_clock::time_point lastPoll{};
    bool polledOnce = false;
};

} // namespace tunedeck
