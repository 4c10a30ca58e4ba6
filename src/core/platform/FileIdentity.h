#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tunedeck {

// What tells a file read earlier from the file that stands under its name now, without reading it again:
// its device and inode (a file replaced by a rename has another), its size and its modification time to
// the nanosecond. Another program's write changes at least one of them.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file a path names now (links followed); nullopt, with errno set, when there is none.
std::optional<FileIdentity> identityOf(const std::string& path);
// The identity of an open file; nullopt, with errno set, when fstat fails.
std::optional<FileIdentity> identityOf(int fd);

} // namespace tunedeck
