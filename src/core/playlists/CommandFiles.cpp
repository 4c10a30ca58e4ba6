/*
 * Builds playlist text, creates a file only where its name is free, and removes a file through the
 * trash or, after a question, for good; a failing system call leaves as AppError, a taken name or
 * a No as false.
 */
#include "playlists/CommandFiles.h"

#include "Version.h"
#include "platform/AppError.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tunedeck {

namespace {

[[noreturn]] void fail(int error) {
    throw AppError::fromErrno(error);
}

} // namespace

std::string playlistText(const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool createExclusive(const std::string& path) {
    // O_EXCL joins the test for the name and the creation into one step, so no other process can
    // take the name in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        fail(errno);
    }
    if (::close(fd) != 0)
        fail(errno);
    return true;
}

bool discardFile(Platform& platform, const std::string& path) {
    if (platform.moveToTrash(path))
        return true;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is then the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (platform.messageBox("'" + name + "' cannot be moved to the trash. Delete it permanently?",
                            MsgButtons::YesNo, MsgIcon::Exclamation, kAppTitle) != MsgResult::Yes)
        return false;
    if (::unlink(path.c_str()) != 0)
        fail(errno);
    return true;
}

} // namespace tunedeck
