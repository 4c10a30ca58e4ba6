#include "editing/SongFiles.h"

#include "platform/AppError.h"
#include "platform/FileOps.h"
#include "playlists/PlaylistLines.h"
#include "util/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tunedeck {

PlaylistAppender::PlaylistAppender(const std::string& path) {
    // Appending never creates a playlist: a vanished file is a failure, as it would be for a reader.
    fd_ = Fd(openRegularFile(path, O_RDWR | O_APPEND));
    const bool readable = fd_.valid();
    if (!readable)
        fd_ = openExisting(path, O_WRONLY | O_APPEND);
    end_ = fileSize(fd_);
    if (!readable || end_ == 0)
        return;
    // New lines end as most of the file's lines do (an LF file stays LF); a last line without its end
    // gets one first, or it would swallow the first appended song into one broken line.
    std::string bytes(static_cast<std::size_t>(end_), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd_.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    lineEnd_ = std::string(playlists::dominantLineEnd(bytes));
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
        writeAll(lineEnd_);
}

void PlaylistAppender::writeAll(const std::string& bytes) {
    std::size_t done = 0;
    if (const int error = tunedeck::writeAll(fd_.get(), bytes, done, ENOSPC); error != 0) {
        // Take back what part of the line did go out.
        if (done > 0) {
            [[maybe_unused]] const int ignored = ::ftruncate(fd_.get(), end_);
        }
        throw AppError::fromErrno(error);
    }
    end_ += static_cast<long long>(bytes.size());
    written_ += bytes;
}

void PlaylistAppender::appendLine(const std::string& line) {
    writeAll(line + lineEnd_);
}

void PlaylistAppender::appendLines(std::string_view lines) {
    std::string bytes(lines);
    if (bytes.empty() || (bytes.back() != '\n' && bytes.back() != '\r'))
        bytes += lineEnd_;
    writeAll(bytes);
}

void PlaylistAppender::close() {
    Fd fd = std::move(fd_);
    const bool synced = ::fsync(fd.get()) == 0;
    const int syncError = errno;
    if (const std::optional<FileIdentity> now = identityOf(fd.get()))
        identity_ = *now;
    if (!fd.close())
        throw AppError::fromErrno(errno);
    if (!synced && syncError != EINVAL)
        throw AppError::fromErrno(syncError);
}

} // namespace tunedeck
