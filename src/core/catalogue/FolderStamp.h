#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace tunedeck {

// A folder's change times at one moment; a folder that was missing has none. Taken when a walk opens a
// folder (before listing it) and when the timer looks again.
struct FolderStamp {
    bool present = false;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    friend bool operator==(const FolderStamp&, const FolderStamp&) = default;
};

inline FolderStamp stampOf(const struct stat& st) {
    return {true, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

// The stamp of the folder a path names now.
FolderStamp stampOf(const std::string& path);

} // namespace tunedeck
