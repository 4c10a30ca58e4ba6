#pragma once

#include <string>

namespace tunedeck {

class ListView;
class SongRow;

namespace playlists {

// The column of songview2 that holds a row's playlist position ("#").
constexpr int kOrderColumn = 1;

// The key of the row at playlist position p (from 0): "Key0", "Key12". Keys are unique in a list, so a
// position is never held twice.
std::string itemKey(int position);

// p for the key itemKey(p) makes, -1 for any other key ("Key07", "Key", a song's path).
int keyPosition(const std::string& key);

// The "#" column's text for a position counted from 1: three digits at least ("007", "1234").
std::string orderText(int number);

// Gives a row the key and "#" text of playlist position `number`, counted from 1, and tells the views.
void placeAt(ListView& list, SongRow* row, int number);

// Arranges a list by its order column, ascending, with sorting on.
void arrangeByOrder(ListView& list);

// Gives the rows of a playlist list their keys and "#" numbers from their displayed order, and leaves
// the list arranged by that order.
void renumber(ListView& list);

} // namespace playlists
} // namespace tunedeck
