#include "Form1.h"

#include "catalogue/SongRows.h"
#include "editing/EditingCommon.h"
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

// Renames the song file of a row within its folder, keeping the file's own ending. Refuses, before touching
// any file, a name that is not a valid song name and one whose songview key another row already holds.
void renameSongFile(const Catalogue& catalogue, const ListView& songview, const SongRow& row,
                    const std::string& newName, const SongRow* songviewRow) {
    if (!isTypedFileName(newName))
        throw AppError(EINVAL, "Invalid file name");
    const std::string newPath = catalogue.songFileName(newName, row.tag, row.ending);
    const SongRow* holder = songview.find(newPath);
    if (holder && holder != songviewRow)
        throw AppError(EEXIST, "File already exists");
    renameNoReplace(catalogue.songFileName(row), newPath);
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
    try {
        renameSongFile(catalogue, songview, *row, newString, row);
    } catch (const std::exception&) {
        report(errors::renamingSong(oldFile, oldPath));
        cancel = true;
        return;
    }
    row->text = newString;
    songview.setKey(row, songFileName(*row));
    songview.rowChanged(row);
    cancel = false;
    renameInPlaylists(oldPath, songFileName(*row), newString, ShownPlaylist::Write);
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
    try {
        renameSongFile(catalogue, songview, *row, newString, libraryRow);
    } catch (const std::exception&) {
        failed();
        cancel = true;
        return;
    }
    const std::string newPath = songFileName(newString, row->tag, row->ending);
    if (libraryRow) {
        libraryRow->text = newString;
        songview.setKey(libraryRow, newPath);
        songview.rowChanged(libraryRow);
    }
    row->text = newString;
    songview2.rowChanged(row);
    cancel = false;
    renameInPlaylists(oldPath, newPath, newString, ShownPlaylist::CallerWrites);
    if (!showsPlaylist())
        return;
    try {
        saveList(editing::shownPlaylistFile(songview2), songview2);
    } catch (const std::exception&) {
        // The file already has its new name, so the rows keep it too.
        failed();
    }
}

} // namespace tunedeck
