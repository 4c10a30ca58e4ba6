#pragma once

#include "catalogue/FolderStamp.h"
#include "catalogue/RowOptions.h"
#include "catalogue/SongRows.h"
#include "platform/AppError.h"
#include "platform/ErrorMessages.h"
#include "shell/AppSettings.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck {

class ListView;
class SongRow;
class TreeView;

// What a walk of the songs folder asks and tells while it runs: `rowFormat` for each row, as the settings
// and the locale stand then; `nameKey` the collation key of each name, for the order a folder lists in
// (called from the walk's threads at once); `progress` (when set) now and then the number of entries
// counted so far; `rowFailed` each song whose row could not be made (its path and why), and the walk goes
// on; `pathTooLong` (when set) each folder and song left out, see below; `stopped` (when set), asked now
// and then, ends the walk early when true; `folderMet` (when set) the category path of each
// folder the walk comes to, in walk order: the first folder and every sub-folder it enters (`entered`), and
// those it passes over or cannot open, with its change times as it was opened (none for those).
struct ScanHooks {
    std::function<catalogue::RowFormat()> rowFormat;
    std::function<std::string(const std::string&)> nameKey;
    std::function<void(int counted)> progress;
    std::function<void(const errors::SongNotRead&)> rowFailed;
    // A folder or song whose whole path is PATH_MAX bytes or longer, which the walk leaves out (a folder is
    // met as one it cannot open): nothing that opens it by its path (the watch, a player) would reach it.
    std::function<void(const std::string& path)> pathTooLong;
    std::function<bool()> stopped;
    std::function<void(const std::string& category, bool entered, const FolderStamp& opened)> folderMet;
};

// What a walk left out, told after it in one box for each: songs whose rows could not be finished, and
// folders and songs whose paths are too long to open.
struct WalkFailures {
    std::vector<errors::SongNotRead> unread;
    std::vector<std::string> tooLong;
};

// When a walk of the songs folder began, when its rows were all made (before the list is arranged and its
// views refreshed) and when it ended, and how much of it went into making rows and into waiting for the
// folders' listings (listing threads ahead of it).
struct WalkTimes {
    std::chrono::steady_clock::time_point begun;
    std::chrono::steady_clock::time_point walked;
    std::chrono::steady_clock::time_point ended;
    std::chrono::steady_clock::duration rows{};
    std::chrono::steady_clock::duration waited{};
    int threads = 1;
};

// The song catalogue: which file a row stands for and what a row is made from. The songs folder and the
// tag choice are the settings' as they stand at each call, so a change made in Options holds at once.
class Catalogue {
public:
    explicit Catalogue(const AppSettings& settings) : settings_(settings) {}
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    const AppSettings& settings() const { return settings_; }

    // The genre names a tag's genre number stands for, by number; empty until initGenres.
    std::vector<std::string> genreNames;
    void initGenres();

    // The full path of a song file: songs folder, category path, "/", name and ending, byte for byte.
    std::string songFileName(std::string_view name, std::string_view category, std::string_view ending) const;
    // The file a row stands for, with the row's own ending.
    std::string songFileName(const SongRow& row) const;
    // True when the path opens as a regular file.
    static bool fileExists(const std::string& filename);

    // What makeRow takes besides the file, with the locale's thousands separator.
    catalogue::RowFormat rowFormat(std::string thousandsSeparator) const;

    // Makes (or, given oldItem, remakes) the row of the song file `entry` ("name.mp3") in `category`. Null
    // for a name that cannot stand for a file; AppError, carrying its message, for a row that fails.
    SongRow* addSong(const std::string& entry, const std::string& category, ListView& list,
                     RowOptions options, int itemnumber, SongRow* oldItem,
                     const catalogue::RowFormat& format) const;

    // How many threads list the folders of a walk: 0 as the machine allows (several from four cores on),
    // 1 for a walk that lists each folder as it reaches it. The rows, nodes and their order are the same.
    int walkThreads = 0;

    // Walks the songs folder from `category` (depth its level, 0 for the folder itself), adding a row to
    // `list` for every song and, with options.makeNodes, a node in `tree` for each folder of the first three
    // levels; each folder's songs, then its sub-folders, in the locale's natural order of their names.
    // itemnumber counts every song entry met.
    WalkTimes scanFolder(const std::string& category, int depth, ListView& list, TreeView& tree,
                         ScanOptions options, int& itemnumber, const ScanHooks& hooks) const;

private:
    const AppSettings& settings_;
};

} // namespace tunedeck
