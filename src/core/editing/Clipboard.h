#pragma once

#include "models/ListView.h"

#include <string>
#include <vector>

namespace tunedeck {

// The program's own song clipboard (not the desktop's): the songs taken by Cut or Copy, and the drop gate
// that lets a drag into songview2 land only when it started on a list arranged for it.
struct Clipboard {
    bool full = false;
    bool isCut = false;
    // One entry per song, in the order taken: category path, song name, file ending.
    std::vector<std::string> tags;
    std::vector<std::string> names;
    std::vector<std::string> endings; // ".mp3" where an older entry has none
    bool dropGate = false;
    // Songs cut from a playlist read from its file: that file, and each song's own "#EXT..." run and line as
    // the file spelt them (empty bytes where the program wrote the line), so that a Paste back into the
    // same playlist puts them back as they were, relative lines relative.
    std::string cutFrom;
    std::vector<SourceLines> written;

    // Takes these rows' songs in place of what was held; `full` is left to the command.
    void take(const std::vector<SongRow*>& rows);
    void clear();
    // The song's lines as written, when the songs were cut from `playlist`; null otherwise.
    const SourceLines* writtenFor(const std::string& playlist, std::size_t index) const;
    // The song's own ending: a.MP3 pastes as a.MP3, not as its twin a.mp3.
    std::string ending(std::size_t index) const;
};

} // namespace tunedeck
