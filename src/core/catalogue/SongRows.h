#pragma once

#include "metadata/Id3Tag.h"

#include <string>
#include <string_view>

namespace tunedeck {

class Form1;
class ListView;
class SongRow;

namespace catalogue {

// What one open of a song file tells: whether it opens as a regular file, its size and, when asked, its tag.
struct SongFacts {
    bool found = false;
    long long size = 0;
    bool tagWanted = false;
    int tagError = 0; // errno of a failed read of the last 128 bytes
    bool hasTag = false;
    TagInfo tag;
};

// Opens `name` relative to the folder handle `dirfd` (AT_FDCWD for a full path) without blocking, so a
// pipe or device named like a song cannot hang the walk, and reads the tag from the same handle.
void probeSong(int dirfd, const char* name, bool wantTag, SongFacts& facts);

// Whether a row's levels come from the tag: always with tags preferred, and for songs lying directly in the
// songs directory otherwise.
inline bool wantsTag(bool useTag, const std::string& category) {
    return useTag || category.empty();
}

// The work of addItem once the file has been probed: `name` and `ending` make the file's name, `file` is its
// full path and, in songview, the row's key.
SongRow* makeRow(Form1& form, std::string name, std::string_view ending, const std::string& category,
                 ListView& list, bool setKey, bool includeOrder, int itemnumber, SongRow* oldItem,
                 std::string file, const SongFacts& facts);

// The ending a song keeps from the file name it was given: the last four bytes as they stand when they are
// ".mp3" in any letter case, otherwise ".mp3" (a name with another ending is looked up as the MP3 file).
std::string_view songEnding(std::string_view entry);

// A name as the views show it: bytes that are not UTF-8 become U+FFFD one byte at a time and a leading byte
// order mark is dropped, as Qt reads UTF-8. An edit that gives this text back changed nothing.
std::string shownText(std::string_view bytes);

// "3,906KB" for 4,000,000 bytes; "KB" under half a kilobyte.
std::string sizeText(long long bytes, const std::string& separator);

} // namespace catalogue
} // namespace tunedeck
