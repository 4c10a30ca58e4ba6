#include "playlists/PlaylistOrder.h"

#include "models/ListView.h"
#include "util/NumberText.h"

namespace tunedeck::playlists {

std::optional<PlaylistPosition> PlaylistPosition::fromKey(std::string_view key) {
    // A leading zero would let two keys name one place.
    if (key.size() < 4 || key.size() > 13 || key.substr(0, 3) != "Key" || (key[3] == '0' && key.size() > 4))
        return std::nullopt;
    long long p = 0;
    for (std::size_t i = 3; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return std::nullopt;
        p = p * 10 + (key[i] - '0');
    }
    if (p > 2147483647)
        return std::nullopt;
    return PlaylistPosition{static_cast<int>(p)};
}

std::string PlaylistPosition::key() const {
    return "Key" + std::to_string(index);
}

std::string PlaylistPosition::orderText() const {
    return zeroPadded(number(), 3);
}

void placeAt(ListView& list, SongRow* row, int number) {
    const PlaylistPosition at = PlaylistPosition::fromNumber(number);
    list.setKeyNumber(row, at.index);
    // A song's row keeps the number and makes the "#" text when shown.
    if (!row->setOrderNumber(at.number()))
        row->setSubItem(kOrderColumn, at.orderText());
    list.rowChanged(row);
}

void arrangeByOrder(ListView& list) {
    list.setSorted(false);
    list.setSortKey(kOrderColumn);
    list.setSortOrder(0);
    list.setSorted(true);
}

void renumber(ListView& list) {
    ListView::Batch batch(list);
    arrangeByOrder(list);
    // Unsorted while the numbers change, so no row looks for its place; the order stays the same.
    list.setSorted(false);
    for (SongRow* row : list.rows())
        list.setKey(row, "");
    int number = 1;
    for (SongRow* row : list.rows())
        placeAt(list, row, number++);
    list.setSorted(true);
}

} // namespace tunedeck::playlists
