#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck {

// The fields of an ID3v1 tag, as UTF-8 text. In the file the texts are Windows-1252 bytes of fixed
// widths (title, artist, album and comment 30, year 4); the widths count encoded bytes. A text that is
// valid multi-byte UTF-8 in the file is read as UTF-8, as some taggers write it.
struct TagInfo {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    int genre = 0;
    // ID3v1.1: a track number in the comment field's last byte (0 = none); the comment is then at most
    // 28 bytes.
    int track = 0;
};

// True when the file has a tag (at least 128 bytes, the last 128 beginning with "TAG" in any letter case);
// fills `tag` then and leaves it unchanged otherwise. Throws AppError when the file cannot be opened or read.
bool readTag(const std::string& filename, TagInfo& tag);

// The same for a file's last 128 bytes already read, so a folder walk can read them from its own handle.
bool parseTag(std::string_view block, TagInfo& tag);
// What a song's row takes from its tag.
struct TagLevels {
    std::string artist;
    std::string album;
    int genre = 0;
};

// The same, filling only what a song's row takes from the tag.
bool parseTagLevels(std::string_view block, TagLevels& tag);

// The fields of TagInfo's texts, in the order the dialog shows them.
enum class Id3v1Field { Title, Artist, Album, Year, Comment };

// Writes the tag over an existing tag or removal mark, or appends it, and syncs the file. On failure (a
// genre or track outside 0..255 or a character Windows-1252 cannot hold among them, found before the file
// is touched) throws AppError carrying the routine's message; the file is then left as it was.
void writeTag(const std::string& filename, const TagInfo& tag);

// writeTag for an edit: over a tag the file has, the texts `changed` does not name keep the bytes they were
// read from, so another tagger's text stays exactly as it was; a file without a tag gets the whole of
// `tag`. Fails as writeTag does.
void writeTagFields(const std::string& filename, const TagInfo& tag, const std::vector<Id3v1Field>& changed);

// Overwrites an existing tag with the removal mark ("---" and 125 zero bytes), so the file has no tag
// afterwards; on failure throws AppError carrying the routine's message.
void removeTag(const std::string& filename);

// A text that an ID3v1 tag cannot keep as typed: the field, and the first character that stands in the
// way, as UTF-8.
struct Id3v1Unstorable {
    Id3v1Field field = Id3v1Field::Title;
    std::string character;
    // true: the code page has the character, but its bytes with those around it read back as UTF-8 (as
    // "CAFÉ’S" does) and so as other text; false: Windows-1252 has no such character.
    bool readsAsUtf8 = false;
};

// Whether writeTag would store `text` in a field of `width` bytes so that readTag gives it back as typed
// (cut to the width, without outer spaces); the character that prevents it when not.
std::optional<std::string> id3v1Unstorable(std::string_view text, std::size_t width, bool& readsAsUtf8);

// The first of the tag's texts, among those `check` names, that writeTag could not store as typed.
// Properties asks this before writing, so that the refusal can name the character and the field.
std::optional<Id3v1Unstorable> id3v1Unstorable(const TagInfo& tag, std::initializer_list<Id3v1Field> check);

} // namespace tunedeck
