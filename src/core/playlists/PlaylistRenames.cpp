#include "Form1.h"

#include "editing/EditingCommon.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistLines.h"

#include <exception>

namespace tunedeck {

void Form1::renameInPlaylists(const std::string& oldPath, const std::string& newPath) {
    const std::string from = playlists::foldPath(oldPath);
    const std::string to = playlists::foldPath(newPath);
    // The playlist on show is written from its rows by the rename itself.
    const std::string shown = showsPlaylist() ? songview2.listTag() : std::string();
    std::string failures;
    const TreeNode* personal = playlistview.find("custom");
    if (!personal)
        return;
    for (const auto& node : personal->children()) {
        if (node->tag != "custom" || node->key() == shown)
            continue;
        try {
            playlists::renameSongInFile(node->key(), from, to);
        } catch (const std::exception& e) {
            if (!failures.empty())
                failures += "; ";
            failures += node->text + ": " + e.what();
        }
    }
    if (!failures.empty())
        message(editing::pasteFailureText("renaming", failures), MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace tunedeck
