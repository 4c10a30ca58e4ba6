#include "Form1.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistOrder.h"

#include "editing/EditingCommon.h"
#include "editing/SongFiles.h"
#include "platform/FileIdentity.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <unordered_set>
#include <vector>

namespace tunedeck {

namespace {

// Takes the selected rows of a list, in display order, into the clipboard.
std::vector<SongRow*> clipSelected(Clipboard& clipboard, const ListView& list) {
    std::vector<SongRow*> taken = list.selectedRows();
    clipboard.take(taken);
    return taken;
}

} // namespace

void Form1::itemcopy_Click() {
    ListView* list = focusedList();
    if (!list)
        return;
    clipboard.isCut = false;
    // Other programs get the files; a Copy of nothing leaves their clipboard as it was.
    if (const std::vector<std::string> files = selectedSongFiles(*list); !files.empty())
        platform.copyFilesToClipboard(editing::uriList(files), editing::pathLines(files));
    for (SongRow* row : clipSelected(clipboard, *list))
        list->setSelected(row, false);
    clipboard.full = !clipboard.names.empty();
}

void Form1::itemcut_Click() {
    const std::string playlist = editing::shownPlaylistFile(songview2);
    if (focusControl != Pane::songview2 || playlist.empty())
        return;
    clipboard.isCut = true;
    const std::vector<SongRow*> taken = clipSelected(clipboard, songview2);
    if (taken.empty()) {
        clipboard.full = false;
        return;
    }
    clipboard.full = true;
    // Read from this very file: a Paste back into it puts each song's own lines back as they were.
    if (!shownPlaylist.path.empty() && shownPlaylist.path == playlist) {
        clipboard.cutFrom = playlist;
        for (const SongRow* row : taken) {
            SourceLines& own = clipboard.written.emplace_back();
            if (!row->source || row->source->line().empty())
                continue;
            const SourceLines& lines = *row->source;
            own.bytes = lines.bytes.substr(lines.lineStart - lines.ownInfo);
            own.lineStart = lines.ownInfo;
            own.ownInfo = lines.ownInfo;
            own.song = lines.song;
        }
    }
    const std::unordered_set<const SongRow*> gone(taken.begin(), taken.end());
    songview2.removeIf([&](const SongRow& row) { return gone.count(&row) != 0; });
    try {
        renumberItems();
        // Refused: the songs are still in the playlist, so they are not on the clipboard either.
        if (!saveList(playlist, songview2))
            clipboard.clear();
    } catch (const std::exception& e) {
        // A failed save left the file as it was: the list shows it so again, and nothing was cut.
        clipboard.clear();
        reloadShownPlaylist();
        report(errors::whileChanging(errors::Change::Cut, e.what()));
    }
    updatePanel2(true);
}

void Form1::itempaste_Click() {
    // Insertion counts on display positions being playlist positions.
    if (!clipboard.full || focusControl == Pane::songview || !editing::arrangedByOrder(songview2))
        return;
    const int n = static_cast<int>(clipboard.names.size());
    const std::string playlist = editing::shownPlaylistFile(songview2);
    bool inserting = false;
    const bool backHome = clipboard.isCut && !playlist.empty() && shownPlaylist.path == playlist;
    auto written = [&](int t) {
        return backHome ? clipboard.writtenFor(playlist, static_cast<std::size_t>(t)) : nullptr;
    };
    try {
        SongRow* current = songview2.current();
        if (current && current->selected()) {
            inserting = true;
            const int f = current->position() + 1;
            const std::vector<SongRow*> rows = songview2.rows();
            // Unsorted while the numbers change, so no row moves under the walk; one arrangement at the end.
            songview2.setSorted(false);
            for (int m = songview2.count(); m >= f; --m)
                playlists::placeAt(songview2, rows[static_cast<std::size_t>(m - 1)], m + n);
            const int before = songview2.count();
            SongRow* first = nullptr;
            for (int t = 0; t < n; ++t) {
                const int had = songview2.count();
                addItem(clipboard.names[static_cast<std::size_t>(t)] +
                            clipboard.ending(static_cast<std::size_t>(t)),
                        clipboard.tags[static_cast<std::size_t>(t)], songview2, RowOptions::playlist(),
                        f + t - 1, nullptr);
                if (songview2.count() == had)
                    continue;
                SongRow* added = songview2.find(playlists::itemKey(f + t - 1));
                if (added && written(t))
                    added->source = std::make_unique<SourceLines>(*written(t));
                if (!first)
                    first = added;
            }
            // The songs stand right before the current row's own lines, below what was kept above it.
            if (first)
                playlists::keepAboveBlock(shownPlaylist, *current, *first);
            // A song whose file has gone left a gap in the keys that saveList walks.
            if (songview2.count() - before != n)
                renumberItems();
            else
                playlists::arrangeByOrder(songview2);
        } else {
            std::vector<SongRow> songs(static_cast<std::size_t>(n));
            std::vector<const SongRow*> order;
            for (std::size_t t = 0; t < songs.size(); ++t) {
                songs[t].text = clipboard.names[t];
                songs[t].tag = clipboard.tags[t];
                songs[t].ending = clipboard.ending(t);
                if (const SourceLines* lines = written(static_cast<int>(t)))
                    songs[t].source = std::make_unique<SourceLines>(*lines);
                order.push_back(&songs[t]);
            }
            if (!appendToShown(playlist, order))
                return;
            // The lines are in the file; one that cannot be read back is not written over.
            if (const int error = readBackError(playlist); error != 0) {
                updatePanel2(true);
                if (clipboard.isCut)
                    clipboard.clear();
                report(errors::addedNotReadBack(errors::Change::Paste, playlist, std::strerror(error)));
                return;
            }
        }
        updatePanel2(true);
        if (!saveList(playlist, songview2))
            return;
    } catch (const std::exception& e) {
        playlists::arrangeByOrder(songview2);
        // Rows put in between were never written: the list shows the file as it still is.
        if (inserting)
            reloadShownPlaylist();
        report(errors::whileChanging(errors::Change::Paste, e.what()));
        return;
    }
    if (clipboard.isCut)
        clipboard.clear();
}

namespace {

// While it lives, a list arranged by "#" takes new rows at its end and is arranged once when it goes. Each
// new row's number follows every other's, so the order is the one that placing them one by one gives,
// without moving and renumbering the rows after each one.
class AppendAtEnd {
public:
    explicit AppendAtEnd(ListView& list) : list_(list), arrange_(editing::arrangedByOrder(list)) {
        if (arrange_)
            list_.setSorted(false);
    }
    ~AppendAtEnd() {
        if (arrange_)
            list_.setSorted(true);
    }
    AppendAtEnd(const AppendAtEnd&) = delete;
    AppendAtEnd& operator=(const AppendAtEnd&) = delete;

private:
    ListView& list_;
    bool arrange_;
};

} // namespace

bool Form1::appendToShown(const std::string& playlist, const std::vector<const SongRow*>& songs) {
    const bool shown = !shownPlaylist.path.empty() && shownPlaylist.path == playlist;
    bool changedOutside = false;
    if (shown) {
        const std::optional<FileIdentity> now = identityOf(playlist);
        // Deleted by another program: the rows go in and the save asks before the file is made again.
        if (!now && (errno == ENOENT || errno == ENOTDIR)) {
            {
                const AppendAtEnd atEnd(songview2);
                for (const SongRow* song : songs) {
                    const int before = songview2.count();
                    addItem(song->fileName(), song->tag, songview2, RowOptions::playlist(), before, nullptr);
                    playlists::appended(shownPlaylist, playlist, songview2, before, playlistLine(*song),
                                        song->source.get());
                }
            }
            return saveList(playlist, songview2);
        }
        // Lines appended keep whatever another program wrote before them; the list is read again after.
        changedOutside = !now || *now != shownPlaylist.identity;
    }
    PlaylistAppender file(playlist);
    {
        const AppendAtEnd atEnd(songview2);
        for (const SongRow* song : songs) {
            const int before = songview2.count();
            addItem(song->fileName(), song->tag, songview2, RowOptions::playlist(), before, nullptr);
            // The line goes in even when the song's file is gone and no row was made. A song cut from
            // this playlist comes back with its own lines.
            const SourceLines* lines = shown ? song->source.get() : nullptr;
            const std::string line = lines ? std::string() : playlistLine(*song);
            if (lines)
                file.appendLines(lines->bytes);
            else
                file.appendLine(line);
            // A later rewrite keeps what the append put where it did.
            playlists::appended(shownPlaylist, playlist, songview2, before, line, lines);
        }
        file.close();
    }
    if (changedOutside) {
        reloadShownPlaylist();
    } else if (shown) {
        shownPlaylist.bytes += file.written();
        shownPlaylist.identity = file.identity();
    }
    return true;
}

int Form1::readBackError(const std::string& playlist) const {
    return shownPlaylist.path == playlist ? shownPlaylist.readError : 0;
}

void Form1::itemselectall_Click() {
    if (ListView* list = focusedList())
        list->selectAll();
}

void Form1::iteminvertselection_Click() {
    if (ListView* list = focusedList())
        list->invertSelection();
}

} // namespace tunedeck
