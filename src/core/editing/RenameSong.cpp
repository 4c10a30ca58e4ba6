#include "Form1.h"

#include "catalogue/SongRows.h"
#include "editing/EditingCommon.h"
#include "editing/RenameJournal.h"
#include "editing/SongFiles.h"
#include "platform/AppError.h"

#include <cerrno>
#include <exception>

namespace tunedeck {

namespace {

constexpr const char* kRenameWarning =
    "Warning: Playlists that name this song are updated.\r\rAre you sure you want to rename this song?";

bool confirmRename(Platform& platform) {
    return platform.messageBox(kRenameWarning, MsgButtons::YesNo, MsgIcon::Question, "Rename a song") ==
           MsgResult::Yes;
}

// The file a row's song is to be renamed to, within its folder and keeping the file's own ending. Refuses,
// before any file is touched, a name that is not a valid song name and one whose songview key another row
// already holds.
std::string newSongFile(const Catalogue& catalogue, const ListView& songview, const SongRow& row,
                        const std::string& newName, const SongRow* songviewRow) {
    if (!isTypedFileName(newName))
        throw AppError(EINVAL, "Invalid file name");
    std::string newPath = catalogue.songFileName(newName, row.tag, row.ending);
    const SongRow* holder = songview.find(newPath);
    if (holder && holder != songviewRow)
        throw AppError(EEXIST, "File already exists");
    return newPath;
}

// Renames the song file once the playlists that name it are known and the journal holds them; a rename
// that fails takes its journal away again, as nothing is left to finish.
bool renameSongFile(const Form1::SongRename& rename, const editing::RenameSteps& steps) {
    try {
        renameNoReplace(rename.journal.oldPath, rename.journal.newPath);
    } catch (const std::exception&) {
        if (!rename.journalFile.empty())
            editing::removeJournal(rename.journalFile);
        return false;
    }
    editing::reached(steps, editing::RenameStep::FileRenamed);
    return true;
}

// The edit box gives back the name as it was shown, so a name that is not UTF-8 comes back changed even
// when the user typed nothing.
bool editChangesNothing(const SongRow& row, const std::string& newString) {
    return newString == catalogue::shownText(row.text);
}

} // namespace

void Form1::itemrename_Click() {
    startRename(focusControl);
}

void Form1::startRename(Pane pane) {
    if (pane == Pane::None)
        return;
    ListView* list = pane == Pane::songview ? &songview : pane == Pane::songview2 ? &songview2 : nullptr;
    if (list && !list->current())
        return;
    windowHost.startLabelEdit(pane);
}

void Form1::songview_AfterLabelEdit(bool& cancel, std::string& newString) {
    SongRow* row = songview.current();
    if (!row || editChangesNothing(*row, newString) || !confirmRename(platform)) {
        cancel = true;
        return;
    }
    const std::string oldPath = songFileName(*row);
    const std::string oldFile = row->fileName();
    if (!fileExists(oldPath)) {
        message("The song '" + oldPath + "' does not exist.  It will be removed from the list of songs.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to rename song '" + oldPath + "'");
        cancel = true;
        // Only this row goes: the selection may hold other songs, whose files must stay where they are.
        songview.remove(row);
        updatePanel1();
        return;
    }
    auto failed = [&] {
        report(errors::renamingSong(oldFile, oldPath));
        cancel = true;
    };
    std::string newPath;
    try {
        newPath = newSongFile(catalogue, songview, *row, newString, row);
    } catch (const std::exception&) {
        return failed();
    }
    SongRename rename = planSongRename(oldPath, newPath);
    if (!renameSongFile(rename, renameSteps))
        return failed();
    row->text = newString;
    songview.setKey(row, newPath);
    songview.rowChanged(row);
    cancel = false;
    renameInPlaylists(rename, newString);
}

void Form1::songview2_AfterLabelEdit(bool& cancel, std::string& newString) {
    SongRow* row = songview2.current();
    if (!row || editChangesNothing(*row, newString) || !confirmRename(platform)) {
        cancel = true;
        return;
    }
    const std::string oldFile = row->fileName();
    const std::string oldPath = songFileName(*row);
    auto failed = [&] { report(errors::renamingSongInList(oldFile)); };
    if (!fileExists(oldPath)) {
        cancel = true;
        // A group offers no removal: the row simply keeps its name.
        if (!showsPlaylist()) {
            failed();
            return;
        }
        // The playlist shown, which the keyboard may have left selected elsewhere in the tree.
        const TreeNode* node = playlistview.find(songview2.listTag());
        message("The song '" + oldFile + "' does not exist.  It will be removed from the playlist '" +
                    (node ? node->text : std::string()) + "'",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to rename song '" + oldPath + "'");
        // The row leaves the list as it would at the next load of the playlist. The file is not written,
        // and its line stays in it through later saves, so a song that comes back is not lost for it.
        playlists::keepRowLines(shownPlaylist, *row, playlistLine(*row));
        songview2.remove(row);
        renumberItems();
        updatePanel2(true);
        return;
    }
    SongRow* libraryRow = songview.find(oldPath);
    std::string newPath;
    try {
        newPath = newSongFile(catalogue, songview, *row, newString, libraryRow);
    } catch (const std::exception&) {
        failed();
        cancel = true;
        return;
    }
    SongRename rename = planSongRename(oldPath, newPath);
    if (!renameSongFile(rename, renameSteps)) {
        failed();
        cancel = true;
        return;
    }
    if (libraryRow) {
        libraryRow->text = newString;
        songview.setKey(libraryRow, newPath);
        songview.rowChanged(libraryRow);
    }
    row->text = newString;
    songview2.rowChanged(row);
    // The file has its new name now: from here on the edit stands, and a playlist that cannot follow is
    // told of as such, never as a failed rename.
    cancel = false;
    renameInPlaylists(rename, newString);
}

void Form1::finishUnfinishedRename() {
    const std::string file = editing::renameJournalPath(settingsPath);
    const editing::JournalRepair repair = editing::finishJournal(file);
    const editing::RenameJournal& journal = repair.journal;
    switch (repair.outcome) {
    case editing::JournalRepair::Outcome::Finished:
        if (!repair.failed.empty())
            report(errors::renameFinishedAtStart(journal.oldPath, journal.newPath, repair.updated,
                                                 repair.failed));
        break;
    case editing::JournalRepair::Outcome::Unclear:
        if (!journal.playlists.empty())
            report(errors::renameLeftAtStart(journal.oldPath, journal.newPath, repair.bothExist,
                                             journal.playlists));
        break;
    case editing::JournalRepair::Outcome::Unreadable:
        report(errors::renameUnknownAtStart(file, repair.reason));
        break;
    case editing::JournalRepair::Outcome::None:
    case editing::JournalRepair::Outcome::Dropped:
        break;
    }
}

} // namespace tunedeck
