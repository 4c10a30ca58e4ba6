/*
 * Splits the typed text into folded words and accepts a row when every word occurs somewhere in
 * its chosen columns, in any order.
 */
#include "catalogue/SongFilter.h"

#include "models/ListView.h"
#include "util/SearchText.h"

namespace tunedeck::catalogue {

namespace {

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

SongFilter::SongFilter(std::string_view typed, std::vector<int> columns) : columns_(std::move(columns)) {
    const std::string folded = searchFolded(typed);
    std::size_t i = 0;
    while (i < folded.size()) {
        // Runs of blanks make no empty words: "  blue  train " gives "blue" and "train".
        while (i < folded.size() && space(folded[i]))
            ++i;
        std::size_t end = i;
        while (end < folded.size() && !space(folded[end]))
            ++end;
        if (end > i)
            words_.emplace_back(folded, i, end - i);
        i = end;
    }
}

bool SongFilter::matches(const SongRow& row) const {
    // Blank input leaves no words, and every row passes.
    if (words_.empty())
        return true;
    // The buffer is a member, cleared here and refilled for each row, so its capacity is reused.
    haystack_.clear();
    for (int column : columns_) {
        appendSearchFolded(row.columnView(column, scratch_), haystack_);
        // A word never spans two columns: the separator is in no folded word.
        haystack_ += '\n';
    }
    for (const std::string& word : words_)
        if (haystack_.find(word) == std::string::npos)
            return false;
    return true;
}

} // namespace tunedeck::catalogue
