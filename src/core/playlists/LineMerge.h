#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck::playlists {

// One changed stretch between two versions of a file, in lines: base lines [baseBegin, baseEnd) became the
// other version's lines [otherBegin, otherEnd). An empty base stretch is an insertion before baseBegin.
struct LineHunk {
    int baseBegin = 0;
    int baseEnd = 0;
    int otherBegin = 0;
    int otherEnd = 0;

    friend bool operator==(const LineHunk&, const LineHunk&) = default;
};

// The lines of a file, each with its end ("\r\n", "\n", "\r" or none for a last line without one).
std::vector<std::string_view> splitLines(std::string_view bytes);

// The shortest set of changes that makes `other` of `base`, lines compared by their text alone (a file
// rewritten with other line ends has the same lines), in order; nullopt when it takes more than `maxEdits`
// lines added or taken away past the common start and end.
std::optional<std::vector<LineHunk>> diffLines(const std::vector<std::string_view>& base,
                                               const std::vector<std::string_view>& other, int maxEdits);

struct MergeOptions {
    // The end for lines `ours` adds, and for a line without one that another comes after: the line end
    // most of the other program's file uses.
    std::string_view lineEnd = "\r\n";
    // Lines that describe the line after them (a playlist's "#EXTINF"): those the other program put right
    // before a line we take away go with it, and a line we move is not moved away from them.
    bool (*describesNext)(std::string_view text) = nullptr;
    int maxEdits = 2000;
};

// Applies our changes (base to ours) to the other program's version of the same file (base to theirs),
// at line level: every line theirs added or kept stays, and our removed, added and moved lines take effect
// where the stretches of base they touch are unchanged in theirs. Where both added lines at one place,
// theirs come first. nullopt when a stretch both changed overlaps, or the changes are too many to look
// through quickly; the caller then refuses rather than guesses.
std::optional<std::string> mergeLines(std::string_view base, std::string_view ours, std::string_view theirs,
                                      const MergeOptions& options = {});

} // namespace tunedeck::playlists
