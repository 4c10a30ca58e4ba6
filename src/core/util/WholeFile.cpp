/*
 * Repeats read, pread, pwrite and write until the whole transfer is done, since one call may move
 * fewer bytes than asked or be interrupted by a signal. The positional pair leaves the
 * descriptor's own offset alone; readToEnd and writeAll move it.
 */
#include "util/WholeFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

int readToEnd(int fd, std::string& bytes) {
    struct stat st {};
    // The size only saves regrowth; the loop still runs to end of file, so a pipe or a growing
    // file is read on.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(bytes.size() + static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool preadAll(int fd, char* buffer, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, buffer, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // End of file sets no errno, so the caller would see a stale one.
            if (got == 0)
                errno = EIO;
            return false;
        }
        buffer += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool pwriteAll(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size, offset);
        if (put < 0 && errno == EINTR)
            continue;
        // Zero ends the loop too, as repeating a write that takes nothing could spin forever.
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

int writeAll(int fd, std::string_view bytes, std::size_t& done, int stalled) {
    done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return stalled;
        // Counted after each write, so an error return still tells how far the data got.
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace tunedeck
