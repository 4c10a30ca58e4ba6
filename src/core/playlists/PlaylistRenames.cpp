/*
 * Carries the new name of a song into the personal playlists. The playlist on show is changed
 * through its rows in songview2 and saved from them on request; the others are changed in their
 * files by renameSongInFile. A failure does not stop the run: the messages are gathered and
 * reported once at the end.
 */
#include "Form1.h"
#include "catalogue/NodeKinds.h"

#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistLines.h"

#include <exception>

namespace tunedeck {

void Form1::renameInPlaylists(const std::string& oldPath, const std::string& newPath,
                              const std::string& newName, ShownPlaylist writeShown) {
    std::string failures;
    auto failed = [&](const std::string& name, const std::exception& e) {
        if (!failures.empty())
            failures += "; ";
        failures += name + ": " + e.what();
    };
    // The playlist on show is written from its rows, so every row of the song takes the new name.
    const std::string shown = showsPlaylist() ? songview2.listTag() : std::string();
    if (!shown.empty()) {
        bool changed = false;
        for (SongRow* row : songview2.rows())
            if (songFileName(*row) == oldPath) {
                row->text = newName;
                songview2.rowChanged(row);
                changed = true;
            }
        // Without Write the rows change in memory only, and the file is left to the caller.
        if (changed && writeShown == ShownPlaylist::Write) {
            try {
                saveList(shown, songview2);
            } catch (const std::exception& e) {
                const TreeNode* node = playlistview.find(shown);
                failed(node ? node->text : shown, e);
            }
        }
    }
    // Files are searched by folded path, the spelling resolveLine gives, while the rows above are
    // compared with oldPath as passed.
    const std::string from = playlists::foldPath(oldPath);
    const std::string to = playlists::foldPath(newPath);
    if (const TreeNode* personal = playlistview.find(kPersonalTag)) {
        for (const auto& node : personal->children()) {
            // The playlist on show is left out even when it was not saved above, so its file is
            // never changed here behind its rows.
            if (node->tag != kPersonalTag || node->key() == shown)
                continue;
            try {
                playlists::renameSongInFile(node->key(), from, to);
            } catch (const std::exception& e) {
                failed(node->text, e);
            }
        }
    }
    if (!failures.empty())
        report(errors::whileChanging("renaming", failures));
}

} // namespace tunedeck
