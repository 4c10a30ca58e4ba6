#pragma once

#include "platform/FileIdentity.h"

#include <optional>
#include <string>
#include <string_view>

namespace tunedeck {

// New values for the fields of an ID3v2 tag that the user changed, as UTF-8 text; a field without a value
// keeps its frame exactly as it is.
struct Id3v2Edit {
    std::optional<std::string> title;   // TIT2; empty removes the frame
    std::optional<std::string> artist;  // TPE1; empty removes the frame
    std::optional<std::string> album;   // TALB; empty removes the frame
    std::optional<std::string> year;    // TYER in 2.3, TDRC in 2.4; empty removes the frame
    std::optional<std::string> comment; // COMM without a description; empty leaves it with no text
    std::optional<std::string> genre;   // TCON as readers show it, "Rock" (see id3v2GenreText)
    std::optional<int> track;           // TRCK: "n", or "n/total" where the frame had a total; 0 removes it

    bool empty() const { return !title && !artist && !album && !year && !comment && !genre && !track; }
};

enum class Id3v2Written {
    NoTag,       // the file begins with no ID3v2 tag: nothing was written
    Unsupported, // a tag this cannot rewrite (2.2 compression, an unknown version): nothing was written
    Changed,     // the file is no longer the one `expected` names: nothing was written
    Unchanged,   // the edit changed nothing, so nothing was written
    InPlace,     // the new tag fitted the old one's room: only the tag's bytes were rewritten
    Rewritten,   // the whole file was replaced through the atomic whole-file write, with fresh padding
};

// Writes the changed fields into the ID3v2 tag at the start of the file. Every other frame keeps its
// bytes and the version stays, except that a 2.2 tag becomes 2.3 (frames renamed, PIC made APIC, frames
// 2.3 has no name for dropped). A rewritten frame keeps its text encoding where that encoding holds the
// new text, else takes UTF-16 with a byte order mark (2.3) or UTF-8 (2.4); a new frame is Latin-1 where
// that holds it. A 2.2 or 2.3 tag that was unsynchronised is written without; in a 2.4 tag whose header
// says unsynchronised, the rewritten frames are unsynchronised and flagged so. An extended header stays,
// its padding size brought up to date, unless it carries a CRC, which would no longer hold: it goes then.
// When the tag fits the old one's size with its padding, only the tag's bytes are written (one write,
// flushed to disk); otherwise the whole file goes through writeFileAtomically, so a crash leaves the old
// file or the new one. With `expected`, a file that is no longer that one is left alone. With `after`, a
// file that was written leaves its new identity there, for the next write's check. Throws AppError with
// errno when the file cannot be read or written; it is then left as it was.
Id3v2Written writeId3v2Fields(const std::string& path, const Id3v2Edit& changed,
                              const FileIdentity* expected = nullptr, FileIdentity* after = nullptr);

// What writeId3v2Fields makes of a file's first bytes (`head`, the whole tag at least): `status` is NoTag,
// Unsupported or Unchanged, or InPlace with `tag` padded to exactly `oldSize`, or Rewritten with `tag`
// given fresh padding; `oldSize` is how many of the file's first bytes the old tag takes.
struct Id3v2Rebuild {
    Id3v2Written status = Id3v2Written::NoTag;
    long long oldSize = 0;
    std::string tag;
};
Id3v2Rebuild rebuildId3v2(std::string_view head, const Id3v2Edit& changed);

// The padding a tag is given when the whole file is rewritten: room for the next edits.
inline constexpr long long kFreshPadding = 2048;

// The TCON text for a genre number of the table, its name; empty for a number without one.
std::string id3v2GenreText(int number);

} // namespace tunedeck
