#pragma once

#include "models/ListView.h"
#include "platform/FileIdentity.h"

#include <string>
#include <vector>

namespace tunedeck {

// What of the playlist file songview2 shows belongs to no row: the byte-order mark, the "#EXTM3U" header,
// the lines kept after the last row and the line end most of the file's lines use. Rows carry the rest
// (SongRow::source), so that removing, moving and inserting rows takes their lines along.
struct PlaylistDocument {
    std::string path; // the file this was read from; "" when songview2 shows no playlist read from a file
    bool bom = false;
    std::string head;
    std::string trailing;
    std::string lineEnd = "\r\n";
    std::size_t size = 0; // of the file as read: about what writing it back takes
    // errno when the file could not be read to its end: writing it back would lose the rest.
    int readError = 0;
    // The file as it stood when it was read (or last written by this program): a save first checks that
    // it still stands so, or another program's change would be lost.
    FileIdentity identity;
    // Its bytes then: what another program's version and ours are told apart from when both changed it.
    std::string bytes;
};

// The lines, each followed by CR LF, as a playlist file of this program holds them.
std::string playlistText(const std::vector<std::string>& lines);

namespace playlists {

// Rows about to leave `list` hand their kept lines, less their own "#EXTINF" lines, to the row that follows
// each in playlist order, or to the end of the file.
void carryKeptLines(const ListView& list, PlaylistDocument& doc, const std::vector<SongRow*>& leaving);

// Rows about to move as one block (in their playlist order) next to `target`, before it or after it: each
// takes only its own "#EXT..." run along, and hands the other lines kept before it to the row that follows it
// and stays, or to the end of the file. Comments, directives and other players' entries thus keep their
// places among the rows that stay.
void keepPlacesForMove(const ListView& list, PlaylistDocument& doc, const std::vector<SongRow*>& moving,
                       SongRow* target, bool beforeTarget);

// Rows put right before `target` (`first` the first of them): the lines kept above the target's own run go
// above them, so a header comment or another player's entry stays above the rows put in.
void keepAboveBlock(PlaylistDocument& doc, SongRow& target, SongRow& first);

// After `line` was appended to the file `file` and addItem was called for its song with `rowsBefore` rows
// in `list`: the new row comes after the lines kept at the end of the file, and a line that made no row
// (its song is gone) is kept at the end. Nothing happens when `doc` is not that file's.
// `written`, when given, is the song's own run and line as the file spelt them, appended in place of `line`.
void appended(PlaylistDocument& doc, const std::string& file, ListView& list, int rowsBefore,
              const std::string& line, const SourceLines* written = nullptr);

// A row about to leave the list whose line must stay in the file (its song has vanished): its line and
// "#EXTINF" lines become kept lines. `programLine` is the line a row the program added would get.
void keepRowLines(PlaylistDocument& doc, SongRow& row, const std::string& programLine);

// Rewrites, atomically, the lines of the playlist file at `playlist` that name the song file `oldPath` so
// that they name `newPath` (both as foldPath spells them), each in its own form and with its own line end;
// every other byte stays. Returns whether the file changed. Throws AppError on failure.
bool renameSongInFile(const std::string& playlist, const std::string& oldPath, const std::string& newPath);

} // namespace playlists
} // namespace tunedeck
