#include "Form1.h"
#include "catalogue/NodeKinds.h"
#include "menus/KeyCodes.h"

#include "catalogue/SongRows.h"
#include "platform/BusyPointer.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <cstring>
#include <exception>

namespace tunedeck {

namespace {

bool isPlaylistNode(const TreeNode* node) {
    return node != nullptr && node->tag == kPersonalTag && !node->hasChildren();
}

} // namespace

void Form1::playlistview_BeforeLabelEdit(bool& cancel) {
    const TreeNode* node = playlistview.selectedItem();
    const TreeNode* parent = node ? node->parent() : nullptr;
    cancel = !(parent != nullptr && parent->key() == kPersonalTag && parent->parent() == nullptr);
}

void Form1::playlistview_AfterLabelEdit(bool& cancel, const std::string& newString) {
    TreeNode* node = playlistview.selectedItem();
    if (node == nullptr) {
        cancel = true;
        return;
    }
    const std::string oldPath = node->key();
    const std::size_t slash = oldPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : oldPath.substr(0, slash + 1);
    const std::string oldFile = slash == std::string::npos ? oldPath : oldPath.substr(slash + 1);
    // The file keeps its own ending: "Mix.M3U" renamed stays upper case, "Party.m3u8" stays UTF-8.
    const std::size_t dot = oldFile.find_last_of('.');
    const std::string ending = dot == std::string::npos ? std::string() : oldFile.substr(dot);
    const std::string newPath = folder + newString + ending;

    auto refuse = [&] {
        cancel = true;
        report(errors::renamingPlaylist(oldFile));
    };
    // The edit box gives back the name as shown, so a name that is not UTF-8 returns changed when the user
    // typed nothing.
    if (newString == catalogue::shownText(node->text)) {
        cancel = false;
        return;
    }
    if (!isTypedFileName(newString)) {
        refuse();
        return;
    }
    // Only a name with nothing under it is gone; a folder in the file's place is not a playlist to rename.
    const int problem = unreadableReason(oldPath);
    if (problem == EISDIR || problem == EINVAL) {
        cancel = true;
        report(errors::playlistUnreadable(oldPath, std::strerror(problem)));
        return;
    }
    if (problem == ENOENT) {
        message("The playlist '" + oldFile + "' does not exist.  It will be removed from the playlist list.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to rename playlist");
        cancel = true;
        itemdelete_Click();
        return;
    }
    if (newPath == oldPath) {
        // The edit ended without a change: nothing to rename.
        cancel = false;
        return;
    }
    // Another node may hold the name even when its file is gone.
    if (nodeExists(playlistview, newPath)) {
        refuse();
        return;
    }
    try {
        renameNoReplace(oldPath, newPath);
    } catch (const std::exception&) {
        refuse();
        return;
    }
    playlistview.setKey(node, newPath);
    node->text = newString;
    playlistview.nodeChanged(node);
    if (songview2.listTag() == oldPath) {
        songview2.setListTag(newPath);
        updatePanel2(true);
    }
    if (shownPlaylist.path == oldPath)
        shownPlaylist.path = newPath;
    cancel = false;
}

void Form1::playlistview_KeyDown(int keyCode) {
    if (keyCode != kDelete)
        return;
    const TreeNode* node = playlistview.selectedItem();
    if (node == nullptr)
        return;
    if (isPlaylistNode(node))
        itemdelete_Click();
    else
        message("You cannot delete this item.", MsgButtons::Ok, MsgIcon::Information);
}

void Form1::itemreload_Click() {
    TreeNode* node = playlistview.selectedItem();
    if (!isPlaylistNode(node))
        return;
    const std::string path = node->key();
    // Reload rereads what songview2 shows; a node not yet shown is opened instead, so the list and its tag
    // never name two different files.
    if (songview2.listTag() != path) {
        playlistview.setExpanded(node, false);
        playlistview_Expand(node);
        return;
    }
    BusyPointer busy(platform);
    platform.doEvents();
    songview2.clear();
    loadPlaylist(path);
    platform.doEvents();
}

void Form1::itemedit_Click() {
    const TreeNode* node = playlistview.selectedItem();
    if (!isPlaylistNode(node))
        return;
    const std::string path = node->key();
    // The message names the editor the desktop gave, or none: no other program was tried.
    const std::string editor = platform.textEditorPath();
    const int result = platform.openInTextEditor(path);
    if (result > ShellResult::kLastFailure)
        return;
    report(errors::launchingEditor(result, editor));
}

} // namespace tunedeck
