#include "Form1.h"
#include "catalogue/NodeKinds.h"
#include "playlists/PlaylistOrder.h"

#include "editing/EditingCommon.h"
#include "editing/Trash.h"

#include <exception>
#include <unordered_set>

namespace tunedeck {

namespace {

// The name of the playlist songview2 shows: its node is the selected one, unless the keyboard has moved the
// selection on without opening the node there.
std::string shownPlaylistName(const Form1& form) {
    const TreeNode* shown = form.currentNode;
    if (shown != nullptr && shown->key() == form.songview2.listTag())
        return shown->text;
    const TreeNode* node = form.playlistview.selectedItem();
    return node ? node->text : std::string();
}

bool confirm(Form1& form, const std::string& text, const std::string& title) {
    return form.message(text, MsgButtons::YesNo, MsgIcon::Question, title) == MsgResult::Yes;
}

void deletePlaylist(Form1& form) {
    TreeNode* node = form.playlistview.selectedItem();
    // Only a playlist node stands for a file; the callers offer nothing else, and a heading's key is no path.
    if (node == nullptr || node->tag != kPersonalTag || node->hasChildren())
        return;
    if (!confirm(form, "Are you sure you want to delete the playlist '" + node->text + "'?",
                 "Confirm Playlist Delete"))
        return;
    const std::string path = node->key();
    if (Form1::fileExists(path) && !discardFile(form.platform, path))
        return;
    // songview2 is emptied below: the node it showed, which the keyboard may have left for this one, must
    // not stay marked as shown, or a click could never open it again.
    if (TreeNode* shown = form.currentNode; shown != nullptr && !shown->hasChildren())
        form.playlistview.setExpanded(shown, false);
    form.currentNode = nullptr;
    form.playlistview.remove(node);
    form.songview2.clear();
    // The emptied list no longer stands for the deleted file.
    form.songview2.setListTag("");
    if (TreeNode* next = form.playlistview.selectedItem()) {
        // songview2 was just emptied: a leaf still flagged as shown (or a heading whose opened branch just
        // lost its last child) must be opened anew, not taken as already on screen.
        if (!next->hasChildren() && next->expanded())
            form.playlistview.setExpanded(next, false);
        form.playlistview_Expand(next);
    }
}

void deleteSongs(Form1& form, const std::vector<SongRow*>& rows) {
    const int n = static_cast<int>(rows.size());
    const std::string prompt = n == 1
                                   ? "Are you sure you want to delete '" + rows.front()->text + "'?"
                                   : "Are you sure you want to delete these " + std::to_string(n) + " songs?";
    if (!confirm(form, prompt, n == 1 ? "Confirm Song Delete" : "Confirm Multiple Song Delete"))
        return;
    // Rows whose files are gone leave the list even when a later file refuses to go.
    std::unordered_set<const SongRow*> done;
    try {
        for (SongRow* row : rows) {
            const std::string path = form.songFileName(*row);
            if (Form1::fileExists(path) && !discardFile(form.platform, path))
                continue;
            done.insert(row);
        }
    } catch (...) {
        form.songview.removeIf([&](const SongRow& r) { return done.count(&r) != 0; });
        form.updatePanel1();
        throw;
    }
    form.songview.removeIf([&](const SongRow& r) { return done.count(&r) != 0; });
    form.updatePanel1();
}

void removeFromPlaylist(Form1& form, const std::vector<SongRow*>& rows) {
    const int n = static_cast<int>(rows.size());
    const std::string playlist = shownPlaylistName(form);
    const std::string prompt = n == 1 ? "Are you sure you want to remove '" + rows.front()->text +
                                            "' from your Playlist '" + playlist + "'?"
                                      : "Are you sure you want to remove these " + std::to_string(n) +
                                            " songs from your Playlist '" + playlist + "'?";
    if (!confirm(form, prompt, n == 1 ? "Confirm Song Remove" : "Confirm Multiple Song Remove"))
        return;
    const std::unordered_set<const SongRow*> gone(rows.begin(), rows.end());
    form.songview2.removeIf([&](const SongRow& r) { return gone.count(&r) != 0; });
    form.renumberItems();
    form.saveList(editing::shownPlaylistFile(form.songview2), form.songview2);
    form.updatePanel2(true);
}

} // namespace

void Form1::itemdelete_Click() {
    try {
        if (focusControl == Pane::playlistview) {
            deletePlaylist(*this);
            return;
        }
        ListView* list = focusedList();
        if (list == nullptr)
            return;
        const std::vector<SongRow*> rows = list->selectedRows();
        if (rows.empty())
            return;
        if (list == &songview)
            deleteSongs(*this, rows);
        else if (showsPlaylist())
            removeFromPlaylist(*this, rows);
    } catch (const std::exception& e) {
        report(errors::whileDeleting(e.what()));
    }
}

void Form1::renumberItems() {
    playlists::renumber(songview2);
}

} // namespace tunedeck
