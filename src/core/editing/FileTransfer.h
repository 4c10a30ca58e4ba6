#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck::editing {

// Songs handed to other programs, by drag or through the system clipboard: their files' URLs as a
// text/uri-list (each line ended by CR LF) and their paths one a line as plain text. Both keep the file
// names' bytes exactly, UTF-8 or not.
std::string uriList(const std::vector<std::string>& paths);
std::string pathLines(const std::vector<std::string>& paths);

// What a text/uri-list from another program names: the local files' paths, decoded byte for byte, in
// their order, and how many entries named something else (a web address, another machine's file).
struct DroppedFiles {
    std::vector<std::string> paths;
    int others = 0;
};
DroppedFiles parseUriList(std::string_view list);

// A dropped file as a song of the songs folder: its category path ("" or "/Jazz/Quartet"), its name and
// its ending as the folder spells them.
struct FolderSong {
    std::string category;
    std::string name;
    std::string ending;
};

// The song a file is when the walk of the songs folder would list it: an MP3 file (".mp3" in any letter
// case) reached from the songs folder by the names in `path` (links followed, as the walk follows them), or
// lying inside it once every link is resolved; no folder or file on the way hidden (a leading "."), and no
// name holding a line break or another control character. nullopt otherwise, and for a file that is gone.
// "" as the songs folder is the root.
std::optional<FolderSong> songInFolder(const std::string& path, const std::string& songsDir);

} // namespace tunedeck::editing
