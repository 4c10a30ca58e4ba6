#include "platform/AtomicFile.h"

#include "platform/AppError.h"
#include "platform/FileOps.h"
#include "util/Fd.h"
#include "util/WholeFile.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

namespace {

namespace fs = std::filesystem;

// Short enough to stand beside a target name as long as the file system allows.
constexpr char kTempPrefix[] = ".tunedeck-";
constexpr std::size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr char kTempPattern[] = ".tunedeck-XXXXXX";
// A temporary file this young may belong to a save that has made it and not yet locked it.
constexpr std::time_t kLeftoverAge = 30;

bool isTemporaryName(const char* name) {
    for (std::size_t i = 0; i < kTempPrefixLength; ++i)
        if (name[i] != kTempPrefix[i])
            return false;
    std::size_t n = 0;
    for (const char* c = name + kTempPrefixLength; *c != '\0'; ++c, ++n) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alnum)
            return false;
    }
    return n == sizeof kTempPattern - 1 - kTempPrefixLength;
}

// Removes the temporary files of saves that were killed before their rename. A save holds its file
// locked until the rename, so only an unlocked one of ours, old enough to be past the moment between
// making and locking it, is taken; anything else of the name (a folder, a link, another user's) stays.
void removeLeftovers(const std::string& folder) {
    Fd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid())
        return;
    DIR* dir = ::fdopendir(folderFd.get());
    if (dir == nullptr)
        return;
    // The listing owns the descriptor from here on.
    const int dirfd = folderFd.release();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (!isTemporaryName(name))
            continue;
        const Fd fd(::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!fd.valid())
            continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_mtime <= now - kLeftoverAge && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            // The name must still be the file we hold locked.
            struct stat again {};
            if (::fstatat(dirfd, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == st.st_dev &&
                again.st_ino == st.st_ino)
                ::unlinkat(dirfd, name, 0);
        }
    }
    ::closedir(dir);
}

// The file a path finally names, following symbolic links (the target need not exist yet).
std::string resolveLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            throw AppError::fromErrno(errno);
        target.resize(static_cast<std::size_t>(n));
        fs::path next(target);
        current = next.is_absolute() ? next.string() : (fs::path(current).parent_path() / next).string();
    }
    throw AppError::fromErrno(ELOOP);
}

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void writeWhole(int fd, std::string_view bytes) {
    std::size_t done = 0;
    if (const int error = writeAll(fd, bytes, done, EIO); error != 0)
        throw AppError::fromErrno(error);
}

} // namespace

FileIdentity writeFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = resolveLinks(path);
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty())
        folder = ".";

    // A file that an ordinary open for writing refuses (no write permission, a read-only volume, a FIFO
    // or device) is refused here too rather than replaced behind its owner's back.
    struct stat old {};
    bool existed = false;
    if (const Fd probe(openRegularFile(target, O_WRONLY)); probe.valid()) {
        existed = ::fstat(probe.get(), &old) == 0;
    } else if (errno != ENOENT) {
        throw AppError::fromErrno(errno);
    }
    const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~currentUmask());

    removeLeftovers(folder.string());
    std::string temp = (folder / kTempPattern).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        throw AppError::fromErrno(errno);
    // Held until the rename, through a second descriptor once the first is closed: a locked temporary
    // file is a save in progress, never a leftover.
    (void)::flock(fd.get(), LOCK_EX);
    Fd keeper;
    FileIdentity written;

    try {
        writeWhole(fd.get(), bytes);
        if (::fchmod(fd.get(), mode) != 0)
            throw AppError::fromErrno(errno);
        // Keeps a file that root rewrites owned by its user; refused for others, which is harmless.
        if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)!::fchown(fd.get(), old.st_uid, old.st_gid);
        if (::fsync(fd.get()) != 0)
            throw AppError::fromErrno(errno);
        // The rename keeps inode and times: what is seen here is what stands under the name after it.
        const std::optional<FileIdentity> identity = identityOf(fd.get());
        if (!identity)
            throw AppError::fromErrno(errno);
        written = *identity;
        keeper = Fd(::dup(fd.get()));
        // The close is checked: some file systems report a failed write only here.
        if (!fd.close())
            throw AppError::fromErrno(errno);
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw AppError::fromErrno(errno);
    } catch (...) {
        // The keeper, if any, holds the lock until the name is gone.
        fd = Fd();
        ::unlink(temp.c_str());
        throw;
    }
    // The folder is not flushed: the data is on disk before the rename, so a crash leaves the old file or
    // the new one, both whole, and a second flush would double the cost of every save.
    return written;
}

} // namespace tunedeck
