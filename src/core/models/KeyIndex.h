#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tunedeck {

class SongRow;

// The rows of a list by their keys: one flat table of (hash, row) slots, probed in a line, so that adding
// 100,000 rows costs a few moves of 16 bytes each instead of a node per row and its rehashes. A row's key
// is read through SongRow::key().
class KeyIndex {
public:
    SongRow* find(std::string_view key) const;
    // The row under its current key, which no other indexed row has.
    void insert(SongRow* row);
    // Drops the row under `key` when it is the row indexed there.
    void erase(std::string_view key, const SongRow* row);
    void clear();
    // Room for `rows` rows without growing.
    void reserve(std::size_t rows);
    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::size_t hash = 0;
        SongRow* row = nullptr;
    };
    static std::size_t hashOf(std::string_view key);
    void grow(std::size_t capacity);
    void place(std::size_t hash, SongRow* row);

    std::vector<Slot> slots_; // a power of two long, at most half full
    std::size_t size_ = 0;
};

} // namespace tunedeck
