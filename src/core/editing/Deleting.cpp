#include "Form1.h"
#include "catalogue/NodeKinds.h"
#include "playlists/PlaylistOrder.h"

#include "editing/EditingCommon.h"
#include "editing/Trash.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <exception>
#include <unordered_set>
#include <utility>

namespace tunedeck {

namespace {

// The name of the playlist songview2 shows: its node is the selected one, unless the keyboard has moved the
// selection on without opening the node there.
std::string shownPlaylistName(const TreeNode* shown, const ListView& songview2, const TreeView& tree) {
    if (shown != nullptr && shown->key() == songview2.listTag())
        return shown->text;
    const TreeNode* node = tree.selectedItem();
    return node ? node->text : std::string();
}

// Deleting goes to the trash, which gives the file back; removing rows from a playlist rewrites it, and
// nothing gives those lines back, so Return alone must not answer that question Yes.
bool confirm(Platform& platform, const std::string& text, const std::string& title,
             MsgButtons buttons = MsgButtons::YesNo) {
    return platform.messageBox(text, buttons, MsgIcon::Question, title) == MsgResult::Yes;
}

// Whether a file stands under the name to be deleted: one we may not read is still there and still goes.
bool fileToDelete(const std::string& path) {
    const int reason = unreadableReason(path);
    return reason == 0 || reason == EACCES;
}

} // namespace

void Form1::deletePlaylist() {
    TreeNode* node = playlistview.selectedItem();
    // Only a playlist node stands for a file; the callers offer nothing else, and a heading's key is no path.
    if (node == nullptr || node->tag != kPersonalTag || node->hasChildren())
        return;
    if (!confirm(platform, "Are you sure you want to delete the playlist '" + node->text + "'?",
                 "Confirm Playlist Delete"))
        return;
    const std::string path = node->key();
    if (fileToDelete(path) && !discardFile(platform, path))
        return;
    // songview2 is emptied below: the node it showed, which the keyboard may have left for this one, must
    // not stay marked as shown, or a click could never open it again.
    if (TreeNode* shown = currentNode; shown != nullptr && !shown->hasChildren())
        playlistview.setExpanded(shown, false);
    currentNode = nullptr;
    playlistview.remove(node);
    songview2.clear();
    // The emptied list no longer stands for the deleted file.
    songview2.setListTag("");
    if (TreeNode* next = playlistview.selectedItem()) {
        // songview2 was just emptied: a leaf still flagged as shown (or a heading whose opened branch just
        // lost its last child) must be opened anew, not taken as already on screen.
        if (!next->hasChildren() && next->expanded())
            playlistview.setExpanded(next, false);
        playlistview_Expand(next);
    }
}

void Form1::deleteSongs(const std::vector<SongRow*>& rows) {
    const int n = static_cast<int>(rows.size());
    const std::string prompt = n == 1
                                   ? "Are you sure you want to delete '" + rows.front()->text + "'?"
                                   : "Are you sure you want to delete these " + std::to_string(n) + " songs?";
    if (!confirm(platform, prompt, n == 1 ? "Confirm Song Delete" : "Confirm Multiple Song Delete"))
        return;
    // Rows whose files are gone leave the list even when a later file refuses to go.
    std::unordered_set<const SongRow*> done;
    try {
        // Every file the trash takes goes first; those it refuses are then asked about in one question,
        // so that a folder without a trash puts up one box for the batch, not one a song.
        std::vector<std::pair<SongRow*, std::string>> refused;
        for (SongRow* row : rows) {
            std::string path = catalogue.songFileName(*row);
            if (!fileToDelete(path) || platform.moveToTrash(path))
                done.insert(row);
            else
                refused.emplace_back(row, std::move(path));
        }
        bool forGood = false;
        if (refused.size() == 1)
            forGood = confirmDeleteForGood(platform, refused.front().second);
        else if (refused.size() > 1)
            forGood = confirmDeleteAllForGood(platform, static_cast<int>(refused.size()));
        if (forGood) {
            for (const auto& [row, path] : refused) {
                unlinkFile(path);
                done.insert(row);
            }
        }
    } catch (...) {
        songview.removeIf([&](const SongRow& r) { return done.count(&r) != 0; });
        updatePanel1();
        throw;
    }
    songview.removeIf([&](const SongRow& r) { return done.count(&r) != 0; });
    updatePanel1();
}

void Form1::removeFromPlaylist(const std::vector<SongRow*>& rows) {
    const int n = static_cast<int>(rows.size());
    const std::string playlist = shownPlaylistName(currentNode, songview2, playlistview);
    const std::string prompt = n == 1 ? "Are you sure you want to remove '" + rows.front()->text +
                                            "' from your Playlist '" + playlist + "'?"
                                      : "Are you sure you want to remove these " + std::to_string(n) +
                                            " songs from your Playlist '" + playlist + "'?";
    if (!confirm(platform, prompt, n == 1 ? "Confirm Song Remove" : "Confirm Multiple Song Remove",
                 MsgButtons::YesNoDefaultNo))
        return;
    const std::unordered_set<const SongRow*> gone(rows.begin(), rows.end());
    songview2.removeIf([&](const SongRow& r) { return gone.count(&r) != 0; });
    try {
        renumberItems();
        saveList(editing::shownPlaylistFile(songview2), songview2);
    } catch (...) {
        // The file was left as it was: so is the list, and the command's handler tells why.
        reloadShownPlaylist();
        throw;
    }
    updatePanel2(true);
}

void Form1::itemdelete_Click() {
    try {
        if (focusControl == Pane::playlistview) {
            deletePlaylist();
            return;
        }
        ListView* list = focusedList();
        if (list == nullptr)
            return;
        const std::vector<SongRow*> rows = list->selectedRows();
        if (rows.empty())
            return;
        if (list == &songview)
            deleteSongs(rows);
        else if (showsPlaylist())
            removeFromPlaylist(rows);
    } catch (const std::exception& e) {
        report(errors::whileDeleting(e.what()));
    }
}

void Form1::renumberItems() {
    playlists::renumber(songview2);
}

} // namespace tunedeck
