#pragma once

#include <string>
#include <vector>

namespace tunedeck {

// A failure as the user is told of it. Every text the program shows for a failure is built by one of the
// functions below, so a handler never spells one out; reportError shows it.
struct ErrorMessage {
    enum class Kind { Warning, Notice }; // an exclamation box, or an information box
    std::string text;
    Kind kind = Kind::Warning;
    std::string title; // "" for the program's own title
};

namespace errors {

// A file a command could not change, and why (the platform's text for the failure).
struct FileFailure {
    std::string name;
    std::string reason;
};

// "The following error occured: '<what>'": a file that could not be read or written.
ErrorMessage following(const std::string& what);
// The commands that change a playlist's rows, each named in its own failure.
enum class Change {
    Paste,
    Cut,      // the rows came back: the file was not changed
    Drop,     // songs dropped from the song list or from a file manager
    MoveDrop, // rows dragged to another place in their playlist
};
ErrorMessage whileChanging(Change command, const std::string& what);
// Songs pasted or dropped into the playlist `path`, which then could not be read back (`reason`).
ErrorMessage addedNotReadBack(Change command, const std::string& path, const std::string& reason);
// A playlist file that is there but cannot be read (`reason`); it keeps its node.
ErrorMessage playlistUnreadable(const std::string& path, const std::string& reason);
ErrorMessage whileDeleting(const std::string& what);
// Make Playlist's new playlist `path`, made empty, whose songs could not be written into it.
ErrorMessage notWrittenIntoNew(const std::string& path, const std::string& what);
// Play's temporary playlist `path`, which could not be written; nothing was handed over.
ErrorMessage notWrittenToPlay(const std::string& path, const std::string& what);
ErrorMessage creatingPlaylist(const std::string& playlistDir);
// A song renamed in the song list (`file` its name, `path` its whole path) or in the playlist list.
ErrorMessage renamingSong(const std::string& file, const std::string& path);
ErrorMessage renamingSongInList(const std::string& file);
ErrorMessage renamingPlaylist(const std::string& file);
// A song file renamed (`oldFile` to `newFile`, their names) with `updated` playlists rewritten, while the
// playlists in `failed` (by their names in the tree) could not be.
ErrorMessage renamedNotEverywhere(const std::string& oldFile, const std::string& newFile, int updated,
                                  const std::vector<FileFailure>& failed);
// What the start did about a song rename (whole paths) that the program was stopped in the middle of:
// finished, with `updated` playlists rewritten and those in `failed` (by path) left naming the old file;
// left alone because both names stand (`bothExist`) or neither does, with the playlists it was to rewrite;
// or not known at all, the journal being unreadable (`reason`, "" when it is damaged).
ErrorMessage renameFinishedAtStart(const std::string& oldPath, const std::string& newPath, int updated,
                                   const std::vector<FileFailure>& failed);
ErrorMessage renameLeftAtStart(const std::string& oldPath, const std::string& newPath, bool bothExist,
                               const std::vector<std::string>& playlists);
ErrorMessage renameUnknownAtStart(const std::string& journal, const std::string& reason);
// A hand-off that started nothing: `reason` is the text of the hand-off's result code, `player` the
// desktop's default application for playlists ("" when it has none).
ErrorMessage playing(const std::string& playlist, const std::string& reason, const std::string& player);
// The text editor `editor` (its program; "" when the desktop names none) that did not start with `code`.
ErrorMessage launchingEditor(int code, const std::string& editor);
// Files dropped from another program that are not songs of the songs folder `songsDir`.
ErrorMessage filesNotAdded(int count, const std::string& songsDir);

// Properties' OK on a song whose file another program changed after the dialog read it; nothing written.
ErrorMessage songChangedSinceRead(const std::string& file);
// Properties' OK on a song whose ID3v2 tag is of a kind the writer cannot rewrite; nothing written.
ErrorMessage id3v2NotRewritable(const std::string& file);
// What Properties' OK did with the ID3v1 tag when a changed field cannot be kept in it.
enum class Id3v1Kept {
    NothingWritten,    // the file has no ID3v2 tag, so nothing was written
    Id3v2Saved,        // the ID3v2 tag took the change
    Id3v2AlreadyHolds, // the ID3v2 tag needed no change
};
// `field` as the dialog labels it ("Album"), `what` the text in the way ("the character 'Ч'", "the number
// 300"); `readsAsUtf8` when the code page has it but its bytes would read back as other text. `hadTag`:
// whether the file has an ID3v1 tag, which is then left as it was (none is added otherwise).
ErrorMessage id3v1CannotHold(const std::string& field, const std::string& what, bool readsAsUtf8,
                             Id3v1Kept kept, bool hadTag);
// A tag write that failed after, or before, the other tag's: the tag routine's text for the file and
// what became of each tag.
ErrorMessage id3v2NotSaved(const std::string& file);
ErrorMessage id3v1NotSavedAfterId3v2(const std::string& file);
ErrorMessage id3v1NotRemovedAfterId3v2(const std::string& file);
// The same when the disk did not confirm the write of the ID3v2 tag, or of the ID3v1 tag after it.
ErrorMessage id3v2NotConfirmed(const std::string& file);
ErrorMessage id3v1NotConfirmedAfterId3v2(const std::string& file, bool removed);

// The texts that travel inside an AppError from below the handlers.
std::string savingTag(const std::string& filename);
std::string removingTag(const std::string& filename);
// A tag written, or marked removed, whose flush the disk refused.
std::string tagNotConfirmed(const std::string& filename);
std::string tagRemovalNotConfirmed(const std::string& filename);
std::string makingRow(int number);

// A song whose row a walk could not finish: its whole path, the failure's number and, for a file that
// could not be read, the platform's text for why ("" otherwise).
struct SongNotRead {
    std::string path;
    int number = 0;
    std::string reason;
};
// The songs of one walk whose rows could not be finished, in walk order: the first few by path and a count
// of the rest, under each distinct failure once.
ErrorMessage songsNotRead(const std::vector<SongNotRead>& failed);
// Folders and songs (whole paths, in walk order) a walk left out because their paths are too long to open.
ErrorMessage pathsTooLong(const std::vector<std::string>& paths);

} // namespace errors
} // namespace tunedeck
