/*
 * Creates a playlist file under the first free name of a numbered series, gives it a tree node and
 * opens that node. newPlaylistFile turns a failure into a report and an empty result, on which
 * both click handlers stop. itemplaylist_Click also fills the file, after creating it and before
 * openNewPlaylist moves the focus to the tree.
 */
#include "Form1.h"
#include "catalogue/NodeKinds.h"
#include "models/TreePicture.h"

#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "playlists/PlaylistDocument.h"

#include <cerrno>
#include <exception>

namespace tunedeck {

namespace {

// The series counter is 16-bit.
constexpr int kLastCandidate = 32767;

// 1 gives "New Playlist" and 2 gives "New Playlist (2)"; no name carries (1).
std::string candidateName(int k) {
    return k == 1 ? std::string("New Playlist") : "New Playlist (" + std::to_string(k) + ")";
}

} // namespace

// Steps shared by New Playlist and Make Playlist once the file and node exist.
void Form1::openNewPlaylist(const std::string& path) {
    TreeNode* node = playlistview.find(path);
    if (node == nullptr)
        return;
    windowHost.setFocus(Pane::playlistview);
    playlistview_GotFocus();
    playlistview.select(node);
    playlistview.ensureVisible(node);
    playlistview_Expand(node);
}

bool Form1::nodeExists(const TreeView& tree, const std::string& key) {
    return tree.find(key) != nullptr;
}

std::string Form1::makeNewPlaylistFile() {
    TreeNode* parent = playlistview.find(kPersonalTag);
    if (parent == nullptr)
        throw AppError(ENOENT, "The list of playlists is missing");
    // A name is taken by a node or by a file already there: a new playlist never empties an old file.
    for (int k = 1; k <= kLastCandidate; ++k) {
        const std::string name = candidateName(k);
        std::string path = settings.playlistDir + "/" + name + ".m3u";
        // The node test runs first, so createExclusive is not tried for a name the tree already
        // holds, even if its file is gone. With a node for the first name and a stray file for the
        // second, k reaches 3.
        if (nodeExists(playlistview, path) || !createExclusive(path))
            continue;
        TreeNode* node = playlistview.add(parent, path, name, TreePicture::ItemNode);
        // itemopen_Click reads this tag to play the node from its own file.
        node->tag = kPersonalTag;
        playlistview.nodeChanged(node);
        return path;
    }
    throw AppError(EEXIST, "Every name of the series is taken");
}

std::optional<std::string> Form1::newPlaylistFile() {
    try {
        return makeNewPlaylistFile();
    } catch (const std::exception&) {
        report(errors::creatingPlaylist(settings.playlistDir));
        return std::nullopt;
    }
}

void Form1::startNewPlaylist() {
    if (const std::optional<std::string> path = newPlaylistFile())
        openNewPlaylist(*path);
}

void Form1::itemnewplaylist_Click() {
    startNewPlaylist();
}

void Form1::itemplaylist_Click() {
    const std::optional<std::string> made = newPlaylistFile();
    if (!made)
        return;
    const std::string& path = *made;
    std::vector<SongRow*> rows;
    if (focusControl == Pane::playlistview)
        rows = songview2.rows();
    else if (ListView* list = focusedList())
        rows = list->selectedRows();
    try {
        std::vector<std::string> lines;
        lines.reserve(rows.size());
        for (const SongRow* row : rows)
            lines.push_back(playlistLine(*row));
        writeFileAtomically(path, playlistText(lines));
    } catch (const std::exception& e) {
        // The new file and its node stay behind when this write fails; only the opening is
        // skipped.
        report(errors::notWrittenIntoNew(path, e.what()));
        return;
    }
    openNewPlaylist(path);
}

} // namespace tunedeck
