#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tunedeck {

class SongRow;

namespace catalogue {

// What the find bar keeps of a song list: the rows whose chosen columns hold every typed word, letter
// case and accents ignored (searchFolded). A word may lie in any of the columns, but within one.
class SongFilter {
public:
    SongFilter(std::string_view typed, std::vector<int> columns);

    // No words typed: every row is kept.
    bool empty() const { return words_.empty(); }
    bool matches(const SongRow& row) const;

private:
    std::vector<std::string> words_;
    std::vector<int> columns_;
    // The folded columns of the row last looked at, kept to spare an allocation per row.
    mutable std::string haystack_;
    mutable std::string scratch_; // a number's column text
};

} // namespace catalogue
} // namespace tunedeck
