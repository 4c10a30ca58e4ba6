/*
 * Checks file names and creates, renames, opens, measures and flushes files by direct system
 * calls. Failures travel in two ways: some functions throw AppError built from errno, others
 * return a code, and openExisting turns the second form into the first. As later calls can
 * overwrite errno, it is saved before any clean-up. The flush goes through one replaceable call
 * shared by the whole process.
 */
#include "platform/FileOps.h"

#include "platform/AppError.h"
#include "util/Fd.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool createExclusive(const std::string& path) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        if (errno == EEXIST)
            return false;
        throw AppError::fromErrno(errno);
    }
    if (!fd.close())
        throw AppError::fromErrno(errno);
    return true;
}

bool isTypedFileName(const std::string& name) {
    if (!isPlainFileName(name))
        return false;
    for (const char c : name) {
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed and
        // be refused as a control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

void renameNoReplace(const std::string& from, const std::string& to, const RenameCalls& calls) {
    if (calls.renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    // File systems without the flag still refuse to link over an existing name.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        throw AppError::fromErrno(error);
    // EEXIST from link is not among the tolerated errors, so a taken name throws here and never
    // reaches the plain rename.
    if (calls.link(from.c_str(), to.c_str()) != 0) {
        const int linkError = errno;
        // No links either: all that is left is to look before the plain rename.
        if (linkError != EPERM && linkError != EINVAL && linkError != ENOSYS && linkError != EOPNOTSUPP)
            throw AppError::fromErrno(linkError);
        struct stat st {};
        // lstat does not follow links, so a dangling one still counts as a taken name; only ENOENT
        // lets the rename go ahead.
        if (::lstat(to.c_str(), &st) == 0)
            throw AppError::fromErrno(EEXIST);
        if (errno != ENOENT)
            throw AppError::fromErrno(errno);
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw AppError::fromErrno(errno);
        return;
    }
    // After the link the file has both names, and dropping the old one completes the rename. If
    // that fails, the new name is taken back.
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str());
        throw AppError::fromErrno(unlinkError);
    }
}

int openRegularFile(const std::string& path, int flags) {
    auto refuse = [](int error) {
        errno = error;
        return -1;
    };
    // c_str() would end at the NUL, so "a\0b" would open "a".
    if (path.find('\0') != std::string::npos)
        return refuse(EINVAL);
    // A device is never opened at all where the name already shows what it is: opening some has effects.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The entry may have changed since the stat: O_NONBLOCK keeps a FIFO from stalling the open,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    Fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return -1;
    int error = 0;
    if (::fstat(fd.get(), &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (const int status = ::fcntl(fd.get(), F_GETFL);
             status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        fd.close();
        // Set only after the close, which may change errno itself.
        return refuse(error);
    }
    return fd.release();
}

int unreadableReason(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return EINVAL;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOTDIR ? ENOENT : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    return ::access(path.c_str(), R_OK) == 0 ? 0 : errno;
}

Fd openExisting(const std::string& path, int flags) {
    Fd fd(openRegularFile(path, flags));
    if (!fd.valid())
        throw AppError::fromErrno(errno);
    return fd;
}

long long fileSize(const Fd& fd) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw AppError::fromErrno(errno);
    return static_cast<long long>(st.st_size);
}

namespace {
std::atomic<FlushCall> flushCall{nullptr};
} // namespace

void setFlushCall(FlushCall call) {
    flushCall.store(call);
}

int flushToDisk(int fd) {
    // Loaded once, so the pointer tested is the one called even if setFlushCall runs in between.
    const FlushCall call = flushCall.load();
    return call ? call(fd) : ::fsync(fd);
}

} // namespace tunedeck
