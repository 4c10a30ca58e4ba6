/*
 * Serves byte ranges of an open file from two areas in memory, a copy of its last bytes and a
 * movable window, and goes to the disk when neither covers the request. The tail copy takes part
 * only once `tail` has run or the constructor was given those bytes; before that, positions near
 * the end go through the window too. `at` moves the window, while `copy` and `held` leave it
 * alone. Positions are checked against the size fixed at construction, and reads use `pread`, so a
 * descriptor shared with the caller keeps its own file offset.
 */
#include "metadata/FileBytes.h"

#include "platform/AppError.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

namespace {

// Reads what there is of `size` bytes at `offset` into `out`; the count, or -1 with errno set.
long long readAt(int fd, char* out, std::size_t size, long long offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // Zero means the end of the file, so the count may fall short of `size` without being an
        // error.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

} // namespace

FileBytes::FileBytes(const std::string& filename)
    : owned_(openExisting(filename)), fd_(owned_.get()), size_(fileSize(owned_)) {}

FileBytes::FileBytes(int fd, long long size, std::string_view tail) : fd_(fd), size_(size) {
    // Only a tail that is the file's end as it stands is taken.
    if (!tail.empty() && static_cast<long long>(tail.size()) <= size) {
        // Of a longer tail the last kTail bytes are kept: from 600 given bytes, the first 88 are
        // dropped.
        tailSize_ = std::min(tail.size(), kTail);
        std::memcpy(tail_.data(), tail.data() + (tail.size() - tailSize_), tailSize_);
        tailRead_ = true;
    }
}

bool FileBytes::inTail(long long pos) const {
    // A tail that came up short is not used, since offsets into it are reckoned back from `size_`.
    // With 10000 bytes and a full tail, positions from 9488 on qualify.
    const auto held = static_cast<long long>(tailSize_);
    return tailRead_ && held == std::min(size_, static_cast<long long>(kTail)) && pos >= size_ - held;
}

std::string_view FileBytes::tail() {
    if (!tailRead_) {
        const auto want = static_cast<std::size_t>(std::min<long long>(size_, static_cast<long long>(kTail)));
        const long long got = readAt(fd_, tail_.data(), want, size_ - static_cast<long long>(want));
        if (got < 0)
            throw AppError::fromErrno(errno);
        tailSize_ = static_cast<std::size_t>(got);
        tailRead_ = true;
    }
    return {tail_.data(), tailSize_};
}

void FileBytes::fill(long long pos, std::size_t n) {
    const long long left = std::max(0LL, size_ - pos);
    const auto want =
        static_cast<std::size_t>(std::min<long long>(static_cast<long long>(std::max(n, kChunk)), left));
    char* into = small_.data();
    if (want > small_.size()) {
        large_.resize(want);
        into = large_.data();
    }
    start_ = pos;
    held_ = into;
    // Emptied before the read, so that a read that throws leaves no stale bytes to be served for
    // the new position.
    heldSize_ = 0;
    if (want == 0)
        return;
    const long long got = readAt(fd_, into, want, pos);
    if (got < 0)
        throw AppError::fromErrno(errno);
    // A file that shrank since its size was taken simply ends sooner.
    heldSize_ = static_cast<std::size_t>(got);
}

std::string_view FileBytes::at(long long pos, std::size_t n) {
    if (pos < 0 || pos >= size_)
        return {};
    const long long end = std::min(size_, pos + static_cast<long long>(n));
    if (inTail(pos))
        return std::string_view(tail_.data(), tailSize_)
            .substr(static_cast<std::size_t>(pos - (size_ - static_cast<long long>(tailSize_))),
                    static_cast<std::size_t>(end - pos));
    // The window is replaced, not extended: holding 0 to 4095, a request for 10 bytes at 4090 ends
    // at 4100 and refills from 4090.
    if (!held_ || pos < start_ || end > start_ + static_cast<long long>(heldSize_))
        fill(pos, static_cast<std::size_t>(end - pos));
    const std::string_view held(held_, heldSize_);
    const auto from =
        static_cast<std::size_t>(std::min<long long>(pos - start_, static_cast<long long>(held.size())));
    return held.substr(from, static_cast<std::size_t>(end - pos));
}

std::string_view FileBytes::held(long long pos) const {
    if (!held_ || pos < start_ || pos >= start_ + static_cast<long long>(heldSize_))
        return {};
    return {held_ + (pos - start_), heldSize_ - static_cast<std::size_t>(pos - start_)};
}

bool FileBytes::copy(long long pos, char* out, std::size_t n) {
    if (pos < 0 || pos + static_cast<long long>(n) > size_)
        return false;
    if (inTail(pos)) {
        std::memcpy(out, tail_.data() + (pos - (size_ - static_cast<long long>(tailSize_))), n);
        return true;
    }
    if (held_ && pos >= start_ &&
        pos + static_cast<long long>(n) <= start_ + static_cast<long long>(heldSize_)) {
        std::memcpy(out, held_ + (pos - start_), n);
        return true;
    }
    // Read straight into `out`, so views handed out by `at` stay valid; on a short read `out` may
    // be partly written.
    const long long got = readAt(fd_, out, n, pos);
    if (got < 0)
        throw AppError::fromErrno(errno);
    return got == static_cast<long long>(n);
}

} // namespace tunedeck
