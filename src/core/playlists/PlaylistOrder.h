#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tunedeck {

class ListView;
class SongRow;

namespace playlists {

// The column of songview2 that holds a row's playlist position ("#").
constexpr int kOrderColumn = 1;

// A row's place in its playlist, counted from 0. A playlist list keys each row by its place ("Key0",
// "Key12"), so no place is ever held twice, and shows it counted from 1 in the "#" column ("001").
struct PlaylistPosition {
    int index = 0;

    // The place a row key names: only a key that key() makes, never "Key07", "Key" or a song's path.
    static std::optional<PlaylistPosition> fromKey(std::string_view key);
    // The place shown as `number` in the "#" column.
    static constexpr PlaylistPosition fromNumber(int number) { return {number - 1}; }

    std::string key() const;
    constexpr int number() const { return index + 1; }
    // The "#" column's text: three digits at least ("007", "1234").
    std::string orderText() const;
};

// The same for a place held as a bare number: the key of index p, p for a key (-1 for one that names no
// place), the "#" text of a number counted from 1.
inline std::string itemKey(int position) {
    return PlaylistPosition{position}.key();
}
inline int keyPosition(const std::string& key) {
    const std::optional<PlaylistPosition> p = PlaylistPosition::fromKey(key);
    return p ? p->index : -1;
}
inline std::string orderText(int number) {
    return PlaylistPosition::fromNumber(number).orderText();
}

// Gives a row the key and "#" text of playlist position `number`, counted from 1, and tells the views.
void placeAt(ListView& list, SongRow* row, int number);

// Arranges a list by its order column, ascending, with sorting on.
void arrangeByOrder(ListView& list);

// Gives the rows of a playlist list their keys and "#" numbers from their displayed order, and leaves
// the list arranged by that order.
void renumber(ListView& list);

} // namespace playlists
} // namespace tunedeck
