/*
 * Both lookups fill a stat record, by path or by descriptor, and share one conversion, so an
 * unchanged file compares equal whichever way it was reached.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace tunedeck {

namespace {

FileIdentity fromStat(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    // The seconds are widened before multiplying: 2 s and 5 ns give 2'000'000'005.
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return fromStat(st);
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return fromStat(st);
}

} // namespace tunedeck
