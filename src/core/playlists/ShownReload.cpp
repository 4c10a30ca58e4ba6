#include "Form1.h"

#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"
#include "playlists/LineMerge.h"
#include "playlists/PlaylistLines.h"
#include "util/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tunedeck {

namespace {

// The playlist's rows in playlist order: by their position keys, any row without one after them.
std::vector<SongRow*> inPlaylistOrder(const ListView& list) {
    std::vector<SongRow*> order(static_cast<std::size_t>(list.count()), nullptr);
    std::vector<SongRow*> unplaced;
    for (SongRow* row : list.rows()) {
        const int at = row->keyNumber();
        if (at >= 0 && at < list.count() && !order[static_cast<std::size_t>(at)])
            order[static_cast<std::size_t>(at)] = row;
        else
            unplaced.push_back(row);
    }
    std::erase(order, nullptr);
    order.insert(order.end(), unplaced.begin(), unplaced.end());
    return order;
}

// A row named by its song and how many rows of that song come before it: the same row after a reload that
// added or took away others, as far as it is still there.
struct Place {
    std::uint64_t song = 0;
    int occurrence = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

struct PlaceHash {
    std::size_t operator()(const Place& p) const {
        return static_cast<std::size_t>(p.song * 31 + p.occurrence);
    }
};

// Gives the rows their places, walked in playlist order.
class Placer {
public:
    Place next(const SongRow& row) {
        // The ending counts: a.mp3 and a.MP3 are two songs.
        const std::uint64_t song =
            playlists::songHash(playlists::songHash(row.tag, row.text), row.ending.view());
        return {song, seen_[song]++};
    }

private:
    std::unordered_map<std::uint64_t, int> seen_;
};

bool describesNext(std::string_view text) {
    return playlists::isEntryInfo(text);
}

std::string_view withoutBom(std::string_view bytes) {
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

} // namespace

void Form1::reloadShownPlaylist() {
    if (!showsPlaylist())
        return;
    const std::string path = songview2.listTag();

    // Only what the user has is remembered: a list with nothing selected is read again as it comes.
    std::unordered_set<Place, PlaceHash> selected;
    std::optional<Place> current;
    std::optional<Place> top;
    const int topPosition = windowHost.topRow(Pane::songview2);
    const SongRow* topRow =
        topPosition >= 0 && topPosition < songview2.count() ? songview2.at(topPosition) : nullptr;
    const bool remember = songview2.selectedCount() > 0 || songview2.current() || topRow;
    if (remember) {
        Placer placer;
        for (const SongRow* row : inPlaylistOrder(songview2)) {
            const Place place = placer.next(*row);
            if (row->selected())
                selected.insert(place);
            if (row == songview2.current())
                current = place;
            if (row == topRow)
                top = place;
        }
    }
    const bool sorted = songview2.sorted();
    const int sortKey = songview2.sortKey();
    const int sortOrder = songview2.sortOrder();

    songview2.clear();
    readPlaylist(path, true);
    if (sorted != songview2.sorted() || sortKey != songview2.sortKey() ||
        sortOrder != songview2.sortOrder()) {
        songview2.setSorted(false);
        songview2.setSortKey(sortKey);
        songview2.setSortOrder(sortOrder);
        songview2.setSorted(sorted);
    }

    int newTop = -1;
    if (remember) {
        Placer placer;
        for (SongRow* row : inPlaylistOrder(songview2)) {
            const Place place = placer.next(*row);
            if (selected.count(place) != 0)
                songview2.setSelected(row, true);
            if (current && place == *current)
                songview2.setCurrent(row);
            if (top && place == *top)
                newTop = row->position();
        }
    }
    // A top row that is gone leaves the view about where it was.
    if (newTop < 0 && topPosition >= 0 && songview2.count() > 0)
        newTop = std::min(topPosition, songview2.count() - 1);
    if (newTop >= 0)
        windowHost.setTopRow(Pane::songview2, newTop);
    updatePanel2(true);
}

bool Form1::writeShownPlaylist(std::string bytes) {
    PlaylistDocument& doc = shownPlaylist;
    const std::string path = doc.path;
    // The one look at the file a save takes while no other program has touched it.
    const std::optional<FileIdentity> now = identityOf(path);
    if (now && *now == doc.identity) {
        doc.identity = writeFileAtomically(path, bytes);
        doc.bytes = std::move(bytes);
        return true;
    }
    if (!now) {
        if (errno != ENOENT && errno != ENOTDIR)
            throw AppError::fromErrno(errno);
        if (message("The playlist '" + path +
                        "' was deleted by another program.  Save it again with your change?",
                    MsgButtons::YesNoDefaultNo, MsgIcon::Question) != MsgResult::Yes) {
            reloadShownPlaylist();
            return false;
        }
        doc.identity = writeFileAtomically(path, bytes);
        doc.bytes = std::move(bytes);
        return true;
    }

    // Another program changed the file: our change goes into its version where it can.
    const Fd file = openExisting(path);
    std::string theirs;
    if (const int error = readToEnd(file.get(), theirs); error != 0)
        throw AppError::fromErrno(error);
    const std::optional<FileIdentity> seen = identityOf(file.get());
    playlists::MergeOptions options;
    options.lineEnd = playlists::dominantLineEnd(withoutBom(theirs));
    options.describesNext = describesNext;
    const std::optional<std::string> merged = playlists::mergeLines(doc.bytes, bytes, theirs, options);
    // Changed again while it was read: no merge can be trusted then.
    if (!merged || !seen || identityOf(path) != seen) {
        message("The playlist '" + path +
                    "' was changed by another program, and your change could not be made to it as it is "
                    "now.  Nothing was changed in it.\r\rThe playlist is shown as it is now.",
                MsgButtons::Ok, MsgIcon::Exclamation);
        reloadShownPlaylist();
        return false;
    }
    writeFileAtomically(path, *merged);
    reloadShownPlaylist();
    return true;
}

} // namespace tunedeck
