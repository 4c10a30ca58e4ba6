/*
 * Turns files dropped on the shown list or on a playlist node into lines of that playlist, and
 * gathers the selected rows' file names for Copy. Both drop handlers meet in addDroppedFiles,
 * which builds rows from the paths songInFolder accepts and hands them to appendSongs. From there
 * the shown playlist goes through dropIntoShown, which also refreshes the panel, while another
 * playlist only has lines appended to its file.
 */
#include "Form1.h"

#include "catalogue/NodeKinds.h"
#include "editing/EditingCommon.h"
#include "editing/FileTransfer.h"
#include "editing/SongFiles.h"

#include <cstring>
#include <exception>
#include <vector>

namespace tunedeck {

std::vector<std::string> Form1::selectedSongFiles(const ListView& list) const {
    std::vector<std::string> files;
    for (const SongRow* row : list.selectedRows())
        files.push_back(songFileName(*row));
    return files;
}

bool Form1::songview2_AcceptsFiles() const {
    return showsPlaylist();
}

bool Form1::playlistview_AcceptsFiles(const TreeNode* node) const {
    // Accepts a leaf directly under the node keyed kPersonalTag; the drop handlers then use the
    // leaf's own key as the playlist's path.
    return node != nullptr && node->tag == kPersonalTag && !node->hasChildren() &&
           node->parent() != nullptr && node->parent()->key() == kPersonalTag;
}

void Form1::songview2_FileDrop(const editing::DroppedFiles& files) {
    // A drop that began while a playlist showed may end after a click showed a group.
    const std::string playlist = editing::shownPlaylistFile(songview2);
    if (!playlist.empty())
        addDroppedFiles(playlist, files);
}

void Form1::playlistview_FileDrop(TreeNode* node, const editing::DroppedFiles& files) {
    if (playlistview_AcceptsFiles(node))
        addDroppedFiles(node->key(), files);
}

void Form1::addDroppedFiles(const std::string& playlist, const editing::DroppedFiles& files) {
    std::vector<SongRow> songs;
    songs.reserve(files.paths.size());
    // Starts from files.others and grows by one for each path songInFolder turns down: others 1
    // and two such paths report 3.
    int refused = files.others;
    for (const std::string& path : files.paths) {
        const std::optional<editing::FolderSong> song = editing::songInFolder(path, settings.musicFilesDir);
        if (!song) {
            ++refused;
            continue;
        }
        SongRow& row = songs.emplace_back();
        row.text = song->name;
        row.tag = song->category;
        row.ending = song->ending;
    }
    try {
        appendSongs(playlist, songs);
    } catch (const std::exception& e) {
        report(errors::whileChanging(errors::Change::Drop, e.what()));
        return;
    }
    if (refused > 0)
        report(errors::filesNotAdded(refused, settings.musicFilesDir));
}

void Form1::dropIntoShown(const std::string& playlist, const std::vector<const SongRow*>& songs) {
    appendToShown(playlist, songs);
    updatePanel2(true);
    // The lines are in the file; a list that could not read it all back says so.
    if (const int error = readBackError(playlist); error != 0)
        report(errors::addedNotReadBack(errors::Change::Drop, playlist, std::strerror(error)));
}

void Form1::appendSongs(const std::string& playlist, const std::vector<SongRow>& songs) {
    // When every path was refused, this leaves before an appender is made, and addDroppedFiles
    // still reports the refusals.
    if (songs.empty())
        return;
    if (playlist == editing::shownPlaylistFile(songview2)) {
        std::vector<const SongRow*> order;
        order.reserve(songs.size());
        // These pointers lead into songs, so the caller's vector must stay unchanged until
        // dropIntoShown returns.
        for (const SongRow& row : songs)
            order.push_back(&row);
        dropIntoShown(playlist, order);
        return;
    }
    // A playlist that is not on show only gains its lines; what songview2 shows stays.
    PlaylistAppender file(playlist);
    for (const SongRow& row : songs)
        file.appendLine(playlistLine(row));
    file.close();
}

} // namespace tunedeck
