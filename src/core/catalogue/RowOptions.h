#pragma once

namespace tunedeck {

// How addItem keys and numbers a row: songview's rows are keyed by their file, songview2's by their
// playlist position, which the "#" column shows.
struct RowOptions {
    bool setKey = false;
    bool includeOrder = false;

    static constexpr RowOptions library() { return {true, false}; }
    static constexpr RowOptions playlist() { return {false, true}; }
};

// What a walk of the songs folder makes besides rows: with `makeNodes`, a tree node for each folder of the
// first three levels.
struct ScanOptions {
    RowOptions rows;
    bool makeNodes = false;
};

} // namespace tunedeck
