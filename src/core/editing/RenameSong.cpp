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
    "Warning: If you rename a song, you will have add that song again to any "
    "playlist you have it in.\r\rAre you sure you want to rename this song?";

bool confirmRename(Form1& form) {
    return form.message(kRenameWarning, MsgButtons::YesNo, MsgIcon::Question, "Rename a song") ==
           MsgResult::Yes;
}

// Renames the song file of a row within its folder. Refuses, before touching any file, a name that would
// leave the folder and a name whose songview key another row already holds.
void renameSongFile(Form1& form, const SongRow& row, const std::string& newName, const SongRow* songviewRow) {
    if (!isPlainFileName(newName))
        throw AppError(EINVAL, "Invalid file name");
    const std::string folder = form.musicFilesDir + row.tag + "/";
    const std::string newPath = folder + newName + ".mp3";
    const SongRow* holder = form.songview.find(catalogue::lowerAscii(newPath));
    if (holder && holder != songviewRow)
        throw AppError(EEXIST, "File already exists");
    renameNoReplace(folder + row.text + ".mp3", newPath);
}

} // namespace

void Form1::itemrename_Click() {
    if (focusControl == Pane::None)
        return;
    if (ListView* list = focusedList(); list && !list->current())
        return;
    platform.startLabelEdit(focusControl);
}

void Form1::songview_AfterLabelEdit(bool& cancel, std::string& newString) {
    SongRow* row = songview.current();
    if (!row || !confirmRename(*this)) {
        cancel = true;
        return;
    }
    const std::string oldPath = songFileName(row->text, row->tag);
    if (!fileExists(oldPath)) {
        message("The song '" + oldPath + "' does not exist.  It will be removed from the list of songs.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to rename song '" + oldPath + "'");
        cancel = true;
        itemdelete_Click();
        return;
    }
    try {
        renameSongFile(*this, *row, newString, row);
    } catch (const std::exception&) {
        message("An error occured renaming the song '" + row->text +
                    ".mp3'.\r\rPlease verify that the file exists, and that it is not being played.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Error renaming file '" + oldPath + "'");
        cancel = true;
        return;
    }
    row->text = newString;
    songview.setKey(row, catalogue::lowerAscii(songFileName(row->text, row->tag)));
    songview.rowChanged(row);
    cancel = false;
}

void Form1::songview2_AfterLabelEdit(bool& cancel, std::string& newString) {
    SongRow* row = songview2.current();
    if (!row || !confirmRename(*this)) {
        cancel = true;
        return;
    }
    const std::string oldName = row->text;
    const std::string oldPath = songFileName(row->text, row->tag);
    auto failed = [&] {
        message("An error occured renaming the song '" + oldName +
                    ".mp3'.  Please verify that the file exists.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Error renaming file");
    };
    if (!fileExists(oldPath)) {
        cancel = true;
        // A group offers no removal: the row simply keeps its name.
        if (!showsPlaylist()) {
            failed();
            return;
        }
        const TreeNode* node = playlistview.selectedItem();
        message("The song '" + oldName + ".mp3' does not exist.  It will be removed from the playlist '" +
                    (node ? node->text : std::string()) + "'",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to rename song '" + oldPath + "'");
        itemdelete_Click();
        return;
    }
    SongRow* libraryRow = songview.find(catalogue::lowerAscii(oldPath));
    try {
        renameSongFile(*this, *row, newString, libraryRow);
    } catch (const std::exception&) {
        failed();
        cancel = true;
        return;
    }
    const std::string newPath = songFileName(newString, row->tag);
    if (libraryRow) {
        libraryRow->text = newString;
        songview.setKey(libraryRow, catalogue::lowerAscii(newPath));
        songview.rowChanged(libraryRow);
    }
    row->text = newString;
    songview2.rowChanged(row);
    cancel = false;
    if (!showsPlaylist())
        return;
    try {
        saveList(editing::shownPlaylistFile(*this), songview2);
    } catch (const std::exception&) {
        // The file already has its new name, so the rows keep it too.
        failed();
    }
}

} // namespace tunedeck
