#pragma once

#include "platform/ErrorMessages.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck::editing {

// What a song rename that rewrites playlists means to do, kept on disk from before the song file is
// renamed until the last playlist is written: a program killed in between finishes it at its next start.
struct RenameJournal {
    std::string oldPath; // the song file before and after, byte for byte as songFileName spells them
    std::string newPath;
    std::vector<std::string> playlists; // the files that named the song when the rename began
};

// The points of a journaled rename after which a test may stop the program.
enum class RenameStep { JournalWritten, FileRenamed, PlaylistWritten, JournalRemoved };
// Called after each step; `playlistsDone` counts the playlists tried so far.
using RenameSteps = std::function<void(RenameStep step, int playlistsDone)>;
inline void reached(const RenameSteps& steps, RenameStep step, int playlistsDone = 0) {
    if (steps)
        steps(step, playlistsDone);
}

// The journal's place: beside the settings file, in the program's own folder.
std::string renameJournalPath(const std::string& settingsPath);

// The journal as text: a header line, then one path a line ("old ", "new ", "playlist " before it). Paths
// are bytes; a backslash, CR and LF in them are written as "\\", "\r" and "\n", so any name but one
// holding NUL (which no path can) comes back as it was.
std::string journalText(const RenameJournal& journal);
// nullopt for text that is not a whole journal.
std::optional<RenameJournal> parseJournal(std::string_view text);

// Written atomically, so a journal on disk is always whole; throws AppError.
void writeJournal(const std::string& path, const RenameJournal& journal);
// A journal already gone is no failure; any other one is left to the next start to find.
void removeJournal(const std::string& path);

// Whether the playlist file names the song file `songPath` (as foldPath spells it) on any line, in any
// form. Throws AppError when the file cannot be read.
bool playlistNamesSong(const std::string& playlist, const std::string& songPath);

// What the start found of a rename that did not finish, and what it did about it.
struct JournalRepair {
    enum class Outcome {
        None,       // no journal
        Finished,   // the song has its new name: the playlists naming the old one were rewritten
        Dropped,    // the song file was never renamed: nothing to do
        Unclear,    // both names or neither stand: nothing changed
        Unreadable, // the journal could not be read, or is not one
    };
    Outcome outcome = Outcome::None;
    RenameJournal journal;
    bool bothExist = false; // for Unclear: both names stand, else neither does
    int updated = 0;
    std::vector<errors::FileFailure> failed; // for Finished: the playlists that could not be rewritten
    std::string reason;                      // for Unreadable
};

// Finishes or drops the journal at `path` and removes it. Never throws: every failure is in the result.
JournalRepair finishJournal(const std::string& path);

} // namespace tunedeck::editing
