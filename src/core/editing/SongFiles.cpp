#include "editing/SongFiles.h"

#include "platform/AppError.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

PlaylistAppender::PlaylistAppender(const std::string& path) {
    // Appending never creates a playlist: a vanished file is a failure, as it would be for a reader.
    fd_ = openRegularFile(path, O_RDWR | O_APPEND);
    const bool readable = fd_ >= 0;
    if (!readable)
        fd_ = openRegularFile(path, O_WRONLY | O_APPEND);
    if (fd_ < 0)
        throw AppError::fromErrno(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw AppError::fromErrno(error);
    }
    end_ = st.st_size;
    // A last line without its end would swallow the first appended song into one broken line.
    char last = '\n';
    if (readable && end_ > 0 && ::pread(fd_, &last, 1, end_ - 1) == 1 && last != '\n' && last != '\r')
        writeAll("\r\n");
}

PlaylistAppender::~PlaylistAppender() {
    if (fd_ >= 0)
        ::close(fd_);
}

void PlaylistAppender::writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Take back what part of the line did go out.
            if (done > 0) {
                [[maybe_unused]] const int ignored = ::ftruncate(fd_, end_);
            }
            throw AppError::fromErrno(error);
        }
        done += static_cast<std::size_t>(n);
    }
    end_ += static_cast<long long>(bytes.size());
}

void PlaylistAppender::appendLine(const std::string& line) {
    writeAll(line + "\r\n");
}

void PlaylistAppender::close() {
    const int fd = fd_;
    fd_ = -1;
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    if (::close(fd) != 0)
        throw AppError::fromErrno(errno);
    if (!synced && syncError != EINVAL)
        throw AppError::fromErrno(syncError);
}

} // namespace tunedeck
