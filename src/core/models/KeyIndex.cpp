/*
 * A hash table from key texts to rows it does not own, probed linearly. A search starts at hash &
 * mask, wraps at the end and stops at an empty slot, so one must always be left; insert ensures
 * this by growing before the table is more than half full.
 */
#include "models/KeyIndex.h"

#include "models/ListView.h"

#include <bit>
#include <functional>

namespace tunedeck {

std::size_t KeyIndex::hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

SongRow* KeyIndex::find(std::string_view key) const {
    if (size_ == 0)
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = hashOf(key);
    for (std::size_t i = hash & mask; slots_[i].row; i = (i + 1) & mask)
        if (slots_[i].hash == hash && slots_[i].row->key() == key)
            return slots_[i].row;
    return nullptr;
}

// Neither looks for a duplicate nor counts the row, as grow also uses it for rows already counted.
void KeyIndex::place(std::size_t hash, SongRow* row) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].row)
        i = (i + 1) & mask;
    slots_[i] = {hash, row};
}

void KeyIndex::grow(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.row)
            place(s.hash, s.row);
}

void KeyIndex::reserve(std::size_t rows) {
    // 100 rows need bit_ceil(200) = 256 slots.
    const std::size_t capacity = std::bit_ceil(rows * 2 < 16 ? std::size_t(16) : rows * 2);
    if (capacity > slots_.size())
        grow(capacity);
}

void KeyIndex::insert(SongRow* row) {
    if ((size_ + 1) * 2 > slots_.size())
        grow(slots_.empty() ? 16 : slots_.size() * 2);
    place(hashOf(row->key()), row);
    ++size_;
}

void KeyIndex::erase(std::string_view key, const SongRow* row) {
    if (size_ == 0)
        return;
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = hashOf(key);
    std::size_t i = hash & mask;
    // Compares pointers, not keys: `key` must be the one the row was inserted under, as it gives
    // the start of the search.
    while (slots_[i].row && slots_[i].row != row)
        i = (i + 1) & mask;
    if (!slots_[i].row)
        return;
    // Later slots of the run move back into the gap unless their own place lies after it, so every row stays
    // reachable from its place without marks of the removed.
    std::size_t gap = i;
    for (std::size_t k = (i + 1) & mask; slots_[k].row; k = (k + 1) & mask) {
        const std::size_t home = slots_[k].hash & mask;
        // The second case is a run that wraps past the table's end.
        const bool between = gap <= k ? (home > gap && home <= k) : (home > gap || home <= k);
        if (!between) {
            slots_[gap] = slots_[k];
            gap = k;
        }
    }
    slots_[gap] = {};
    --size_;
}

void KeyIndex::clear() {
    slots_ = {};
    size_ = 0;
}

} // namespace tunedeck
