#include "playlists/PlaylistOrder.h"

#include "models/ListView.h"

namespace tunedeck::playlists {

std::string itemKey(int position) {
    return "Key" + std::to_string(position);
}

int keyPosition(const std::string& key) {
    if (key.size() < 4 || key.size() > 13 || key.compare(0, 3, "Key") != 0 ||
        (key[3] == '0' && key.size() > 4))
        return -1;
    long long p = 0;
    for (std::size_t i = 3; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return -1;
        p = p * 10 + (key[i] - '0');
    }
    return p > 2147483647 ? -1 : static_cast<int>(p);
}

std::string orderText(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3 && number >= 0)
        digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

void placeAt(ListView& list, SongRow* row, int number) {
    list.setKey(row, itemKey(number - 1));
    row->setSubItem(kOrderColumn, orderText(number));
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
