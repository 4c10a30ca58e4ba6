#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tunedeck::playlists {

// How a playlist line names a file. Other players write all three.
enum class LineForm {
    None,     // a blank line, a comment or directive ("#..."), or a URL that names no local file
    Absolute, // /home/u/Music/a.mp3
    Relative, // ../Music/a.mp3, taken from the playlist file's own folder
    FileUrl,  // file:///home/u/Music/My%20Song.mp3
};

// One line of a playlist file: its text and the line end that followed it ("\r\n", "\n", "\r" or none).
struct RawLine {
    std::string_view text;
    std::string_view end;
    std::string_view whole() const { return {text.data(), text.size() + end.size()}; }
};

// Splits off the first line of `bytes` (a line ends at CR LF, CR or LF); `bytes` keeps the rest.
RawLine nextLine(std::string_view& bytes);

// True for lines that never name a file: blank lines and "#" lines.
bool isCommentOrBlank(std::string_view text);

// False for a name that holds a line break or another control character (C0 or DEL): a playlist line
// naming it could break in two, in this program or in another player.
bool fitsOnLine(std::string_view name);

// An "#EXT..." line that belongs to the entry after it (#EXTINF, #EXTVLCOPT, ...), not the #EXTM3U header
// nor #EXTENC, which are the whole file's.
bool isEntryInfo(std::string_view text);
bool isHeader(std::string_view text);

// "." and ".." pieces folded and repeated separators dropped, as a walk of the folders would spell the
// path; no link is followed. ".." at the root stays at the root.
std::string foldPath(std::string_view path);

// The folded path a line names, and its form; LineForm::None (and an empty path) for a line that names
// no local file. `folder` is the playlist file's folder, for relative lines.
LineForm resolveLine(std::string_view text, std::string_view folder, std::string& path);

// The part of a folded path after `dir` ("" or beginning with "/") when the path lies in `dir` or is `dir`
// itself; false otherwise. `dir` is folded too; "" and "/" stand for the root. Letter case counts.
bool pathInside(std::string_view path, std::string_view dir, std::string_view& rest);

// The text of a line of the form `form` that named `oldPath` and is to name `newPath` instead, spelt as
// the old one was: only the file name changes when the folder is the same, else the whole path is made in
// that form (relative from `folder`).
std::string rewriteLine(std::string_view text, LineForm form, std::string_view oldPath,
                        std::string_view newPath, std::string_view folder);

// Whether a line can name a file called `fileName`: its last piece (unescaped in a URL) is that name, or a
// "." or ".." that leaves it open. A quick test before resolving the line.
bool mayName(std::string_view text, std::string_view fileName);

// The line end most lines of a file use; CR LF when there are none.
std::string_view dominantLineEnd(std::string_view bytes);

// Appends a piece of a playlist file after `out`, putting `lineEnd` first when what is there ends in a
// line without its end, so two lines never run into one. Bytes before `start` (a byte-order mark) are
// not a line.
void appendPiece(std::string& out, std::string_view piece, std::string_view lineEnd, std::size_t start = 0);

// The folder part of a file's path ("" for a bare name).
std::string_view folderOf(std::string_view path);

// A hash of a song's category path and name: tells whether a row still names the song it was read as.
std::uint64_t songHash(std::string_view category, std::string_view name);
// The same in two steps, for rows that share a category path.
std::uint64_t categoryHash(std::string_view category);
std::uint64_t songHash(std::uint64_t categoryHash, std::string_view name);

} // namespace tunedeck::playlists
