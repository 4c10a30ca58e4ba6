#pragma once

#include <string>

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

// "The following error occured: '<what>'": a file that could not be read or written.
ErrorMessage following(const std::string& what);
// A clipboard command, a drop or a rename carried into playlists that failed; `verb` is "cutting",
// "pasting" or "renaming".
ErrorMessage whileChanging(const std::string& verb, const std::string& what);
ErrorMessage whileDeleting(const std::string& what);
ErrorMessage creatingPlaylist(const std::string& playlistDir);
// A song renamed in the song list (`file` its name, `path` its whole path) or in the playlist list.
ErrorMessage renamingSong(const std::string& file, const std::string& path);
ErrorMessage renamingSongInList(const std::string& file);
ErrorMessage renamingPlaylist(const std::string& file);
// A hand-off that started nothing: `reason` is the text of the hand-off's result code.
ErrorMessage playing(const std::string& playlist, const std::string& reason);
ErrorMessage launchingEditor(int code, const std::string& editor);
// Files dropped from another program that are not songs of the songs folder `songsDir`.
ErrorMessage filesNotAdded(int count, const std::string& songsDir);

// The texts that travel inside an AppError from below the handlers.
std::string savingTag(const std::string& filename);
std::string removingTag(const std::string& filename);
std::string makingRow(int number);

} // namespace errors
} // namespace tunedeck
