#pragma once

#include <string>
#include <string_view>

namespace tunedeck {

class FileBytes;

// What an ID3v2 tag (2.2, 2.3 or 2.4) at the start of a file names, as UTF-8 text. Only the first value
// of a frame with several counts; compressed and encrypted frames are passed over.
struct Id3v2Tag {
    std::string title;   // TIT2 / TT2
    std::string artist;  // TPE1 / TP1
    std::string album;   // TALB / TAL
    std::string year;    // TYER, TDRC / TYE: its first four characters
    std::string comment; // COMM / COM, preferring one without a description
    int track = 0;       // TRCK / TRK "3/12" gives 3; 0 when none or beyond 255
    // TCON / TCO: a number ("(17)", "17") or a name that is one of kGenreNames gives its number
    // and the table's name; any other name stands as it is, with genre -1.
    int genre = -1;
    std::string genreName;
};

// The size of the ID3v2 tag that `head` (a file's bytes from the tag's first) begins with, header, padding
// and footer included; 0 when it begins with none.
long long id3v2Size(std::string_view head);

// Reads the ID3v2 tag at the file's start. False when there is none or it cannot be made sense of (a size
// past the file's end among them); `tag` is then unspecified. Throws AppError when a read fails.
bool readId3v2(FileBytes& file, Id3v2Tag& tag);
bool readId3v2(const std::string& filename, Id3v2Tag& tag);

// The genre a TCON text names, as described for Id3v2Tag.
void parseGenre(std::string_view text, int& number, std::string& name);

// The text pieces the reader and the writer share. Encodings by number: 0 Latin-1 (read as Windows-1252),
// 1 UTF-16 with a byte order mark, 2 UTF-16 big-endian, 3 UTF-8.
std::string id3v2Decode(std::string_view bytes, int encoding);
// Where the text that starts at `from` ends: at its terminator (one zero byte, or two aligned ones for
// UTF-16) or at the end of `data`.
std::size_t id3v2TextEnd(std::string_view data, std::size_t from, int encoding);
std::size_t id3v2TerminatorSize(int encoding);
// Undoes unsynchronisation: a zero byte after FF was put there by the writer.
std::string id3v2Resync(std::string_view data);

} // namespace tunedeck
