/*
 * Carries a song's new path into the playlists that name it, in two steps that share one
 * SongRename. planSongRename changes no playlist: it gathers those that name the old path and
 * writes them to a journal. renameInPlaylists then works through that list, removes the journal
 * and reports what failed in either step. The playlist on show is searched and changed through its
 * rows, the others through their files.
 */
#include "Form1.h"
#include "catalogue/NodeKinds.h"

#include "editing/RenameJournal.h"
#include "platform/BusyPointer.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistLines.h"

#include <exception>

namespace tunedeck {

namespace {

std::string fileNameOf(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

} // namespace

Form1::SongRename Form1::planSongRename(const std::string& oldPath, const std::string& newPath) {
    SongRename plan;
    plan.journal.oldPath = oldPath;
    plan.journal.newPath = newPath;
    // The playlist on show is written from its rows, which say whether it names the song.
    const std::string shown = showsPlaylist() ? songview2.listTag() : std::string();
    if (!shown.empty())
        for (const SongRow* row : songview2.rows())
            if (songFileName(*row) == oldPath) {
                plan.shown = true;
                plan.journal.playlists.push_back(shown);
                // One matching row is enough: a playlist that holds the song twice must still be
                // listed once.
                break;
            }
    const TreeNode* personal = playlistview.find(kPersonalTag);
    if (personal && !personal->children().empty()) {
        BusyPointer busy(platform);
        const std::string from = playlists::foldPath(oldPath);
        for (const auto& node : personal->children()) {
            // The rows have already decided for the playlist on show, so its file is not searched,
            // even when no row matched.
            if (node->tag != kPersonalTag || node->key() == shown)
                continue;
            try {
                if (editing::playlistNamesSong(node->key(), from))
                    plan.journal.playlists.push_back(node->key());
            } catch (const std::exception& e) {
                // A playlist that cannot be searched is left out of the journal's list; its
                // failure travels in the plan until renameInPlaylists reports it.
                plan.failed.push_back({node->text, e.what()});
            }
        }
    }
    if (plan.journal.playlists.empty())
        return plan;
    const std::string file = editing::renameJournalPath(settingsPath);
    try {
        editing::writeJournal(file, plan.journal);
        // Set only once the journal is written, since renameInPlaylists takes an empty journalFile
        // to mean there is none to remove.
        plan.journalFile = file;
        editing::reached(renameSteps, editing::RenameStep::JournalWritten);
    } catch (const std::exception&) {
        // The rename goes ahead all the same: only a stop in the middle of it would then go unrepaired.
    }
    return plan;
}

void Form1::renameInPlaylists(SongRename& rename, const std::string& newName) {
    const std::string& oldPath = rename.journal.oldPath;
    const std::string& newPath = rename.journal.newPath;
    const std::string from = playlists::foldPath(oldPath);
    const std::string to = playlists::foldPath(newPath);
    const std::string shown = rename.shown ? songview2.listTag() : std::string();
    std::vector<errors::FileFailure> failed = std::move(rename.failed);
    int updated = 0;
    // Counts the playlists tried, failed ones included, while updated counts only those changed.
    int done = 0;
    if (!rename.journal.playlists.empty()) {
        BusyPointer busy(platform);
        for (const std::string& playlist : rename.journal.playlists) {
            // Caught per playlist, so one that fails does not keep the rest from being renamed.
            try {
                if (playlist == shown) {
                    // Every row of the song takes the new name, whether or not its file can be written.
                    for (SongRow* row : songview2.rows())
                        if (songFileName(*row) == oldPath) {
                            row->text = newName;
                            songview2.rowChanged(row);
                        }
                    saveList(playlist, songview2);
                    ++updated;
                } else if (playlists::renameSongInFile(playlist, from, to)) {
                    ++updated;
                }
            } catch (const std::exception& e) {
                // The tree may no longer hold the playlist; its path then stands in for its title.
                const TreeNode* node = playlistview.find(playlist);
                failed.push_back({node ? node->text : playlist, e.what()});
            }
            editing::reached(renameSteps, editing::RenameStep::PlaylistWritten, ++done);
        }
    }
    // The journal goes only after the last playlist was tried, so a stop during the loop still
    // leaves it on disk.
    if (!rename.journalFile.empty()) {
        editing::removeJournal(rename.journalFile);
        editing::reached(renameSteps, editing::RenameStep::JournalRemoved, done);
    }
    if (!failed.empty())
        report(errors::renamedNotEverywhere(fileNameOf(oldPath), fileNameOf(newPath), updated, failed));
}

} // namespace tunedeck
