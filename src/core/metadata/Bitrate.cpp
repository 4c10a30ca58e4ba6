#include "metadata/Bitrate.h"

#include "platform/AppError.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tunedeck {

int detectBitrate(const std::string& filename, int defaultBitrate) {
    // Not blocking: a pipe named like a song has no header to wait for.
    const int fd = openRegularFile(filename);
    if (fd < 0)
        throw AppError::fromErrno(errno);
    unsigned char head[3];
    ssize_t got;
    do {
        got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (got < 0)
        throw AppError::fromErrno(error);
    // Only an MPEG-1 Layer III header without CRC at 44.1 kHz, unpadded, at the file's first byte.
    if (got == 3 && head[1] == 0xFB) {
        if (head[2] == 0x80)
            return 112;
        if (head[2] == 0x90)
            return 128;
    }
    return defaultBitrate;
}

} // namespace tunedeck
