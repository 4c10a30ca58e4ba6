#include "Form1.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistOrder.h"

#include "editing/EditingCommon.h"

#include <deque>
#include <exception>
#include <vector>

namespace tunedeck {

namespace {

constexpr const char* kRefusedDrop =
    "Sorry, you can only drag items into a playlist from the list of songs above";

// The last number gets its comma too, because parsePositions refuses a number without one.
std::string dragText(const ListView& list) {
    std::string text;
    for (const SongRow* row : list.rows())
        if (row->selected())
            text += std::to_string(row->position() + 1) + ",";
    return text;
}

// Reads "2,5,6," into 0-based positions of a list of `count` rows. Anything else, as text dragged in
// from another program may be, gives false.
bool parsePositions(const std::string& text, int count, std::vector<int>& positions) {
    std::size_t i = 0;
    while (i < text.size()) {
        long long value = 0;
        std::size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // The value stops growing once it passes count, so a long run of digits cannot
            // overflow: with count 20, "9999" stops at 99 and the range check refuses it.
            if (value <= count)
                value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || i == text.size() || text[i] != ',' || value < 1 || value > count)
            return false;
        ++i;
        positions.push_back(static_cast<int>(value - 1));
    }
    return !positions.empty();
}

// Clears the drop highlight however the drop ends.
struct HighlightClearer {
    ListView& list;
    ~HighlightClearer() { list.setDropHighlight(nullptr); }
};

} // namespace

int Form1::songview_OLEStartDrag() {
    clipboard.dropGate = editing::arrangedByOrder(songview2);
    return kDropEffectCopy;
}

int Form1::songview2_OLEStartDrag() {
    clipboard.dropGate = editing::arrangedByOrder(songview2);
    return kDropEffectMove;
}

std::string Form1::songview_OLESetData() const {
    return dragText(songview);
}

std::string Form1::songview2_OLESetData() const {
    return dragText(songview2);
}

void Form1::playlistview_OLEDragDrop(TreeNode* node, const std::optional<std::string>& text, int effect) {
    if (!playlistview_AcceptsFiles(node))
        return;
    const ListView* source = effect == kDropEffectCopy   ? &songview
                             : effect == kDropEffectMove ? &songview2
                                                         : nullptr;
    std::vector<int> positions;
    if (!source || !text || !parsePositions(*text, source->count(), positions)) {
        message(kRefusedDrop, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // Copies of the rows: adding to the list on show must not move what is being read.
    std::vector<SongRow> songs(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const SongRow* row = source->at(positions[i]);
        songs[i].text = row->text;
        songs[i].tag = row->tag;
        songs[i].ending = row->ending;
    }
    try {
        appendSongs(node->key(), songs);
    } catch (const std::exception& e) {
        report(errors::whileChanging(errors::Change::Drop, e.what()));
        return;
    }
}

void Form1::songview2_OLEDragOver(int position) {
    songview2.setDropHighlight(position >= 0 && position < songview2.count() ? songview2.at(position)
                                                                             : nullptr);
}

void Form1::songview2_OLEDragDrop(const std::optional<std::string>& text, int effect) {
    HighlightClearer clearer{songview2};
    if (!clipboard.dropGate)
        return;
    // A gate left on by an earlier drag must not let text from another program into a group.
    const std::string playlist = editing::shownPlaylistFile(songview2);
    if (!text || text->empty() || playlist.empty()) {
        message(kRefusedDrop, MsgButtons::Ok, MsgIcon::Information);
        return;
    }

    if (effect == kDropEffectCopy) {
        std::vector<int> positions;
        if (!parsePositions(*text, songview.count(), positions)) {
            message(kRefusedDrop, MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        try {
            std::vector<const SongRow*> songs;
            songs.reserve(positions.size());
            for (int p : positions)
                songs.push_back(songview.at(p));
            dropIntoShown(playlist, songs);
        } catch (const std::exception& e) {
            report(errors::whileChanging(errors::Change::Drop, e.what()));
        }
        return;
    }

    if (effect != kDropEffectMove)
        return;
    SongRow* target = songview2.dropHighlight();
    if (!target)
        return;
    try {
        const int count = songview2.count();
        const int a = target->position() + 1;
        const SongRow* focus = songview2.current();
        const int f = focus ? focus->position() + 1 : a;
        songview2.setSelected(target, false);

        // Positions are read before any row changes; with sorting off no change moves a row meanwhile.
        const std::vector<SongRow*> rows = songview2.rows();
        songview2.setSorted(false);
        auto renumber = [&](SongRow* row, int position) { playlists::placeAt(songview2, row, position); };
        auto park = [&](SongRow* row, int k) {
            songview2.setKey(row, playlists::PlaylistPosition{count + k + 1}.key());
        };

        // The rows that move, in playlist order: down, the selected ones above the target; up, those from
        // the target to the last selected one. Before any key changes, they leave the other lines in place.
        std::vector<SongRow*> moving;
        int last = 0;
        for (int j = 1; j <= count; ++j)
            if (rows[static_cast<std::size_t>(j - 1)]->selected())
                last = j;
        for (int j = f < a ? 1 : a; j <= (f < a ? a : last); ++j)
            if (SongRow* row = rows[static_cast<std::size_t>(j - 1)]; row->selected())
                moving.push_back(row);
        playlists::keepPlacesForMove(songview2, shownPlaylist, moving, target, f >= a);

        std::deque<SongRow*> block;
        if (f < a) {
            int k = 0;
            for (int j = 1; j <= a; ++j) {
                SongRow* row = rows[static_cast<std::size_t>(j - 1)];
                if (row->selected()) {
                    park(row, k);
                    block.push_back(row);
                    ++k;
                } else {
                    renumber(row, j - k);
                }
            }
            int position = a - static_cast<int>(block.size()) + 1;
            for (SongRow* row : block)
                renumber(row, position++);
        } else {
            int e = 0;
            for (int j = count; j >= 1; --j)
                if (rows[static_cast<std::size_t>(j - 1)]->selected()) {
                    e = j;
                    break;
                }
            int k = 0;
            for (int j = e; j >= a; --j) {
                SongRow* row = rows[static_cast<std::size_t>(j - 1)];
                if (row->selected()) {
                    park(row, k);
                    block.push_front(row);
                    ++k;
                } else {
                    renumber(row, j + k);
                }
            }
            int position = a;
            for (SongRow* row : block)
                renumber(row, position++);
        }
        playlists::arrangeByOrder(songview2);
        saveList(playlist, songview2);
    } catch (const std::exception& e) {
        // A failed save left the file as it was: the list shows it so again.
        playlists::arrangeByOrder(songview2);
        reloadShownPlaylist();
        report(errors::whileChanging(errors::Change::MoveDrop, e.what()));
    }
}

} // namespace tunedeck
