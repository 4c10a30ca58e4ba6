#include "platform/AtomicFile.h"

#include "platform/AppError.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

namespace {

namespace fs = std::filesystem;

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

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw AppError::fromErrno(errno);
        }
        if (n == 0)
            throw AppError::fromErrno(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename has happened; a folder that cannot be flushed is no reason to report failure.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = resolveLinks(path);
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty())
        folder = ".";

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~currentUmask());

    std::string temp = (folder / ("." + fs::path(target).filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw AppError::fromErrno(errno);

    try {
        writeAll(fd, bytes);
        if (::fchmod(fd, mode) != 0)
            throw AppError::fromErrno(errno);
        // Keeps a file that root rewrites owned by its user; refused for others, which is harmless.
        if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)!::fchown(fd, old.st_uid, old.st_gid);
        if (::fsync(fd) != 0)
            throw AppError::fromErrno(errno);
        int closing = fd;
        fd = -1;
        if (::close(closing) != 0)
            throw AppError::fromErrno(errno);
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw AppError::fromErrno(errno);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    syncFolder(folder.string());
}

} // namespace tunedeck
