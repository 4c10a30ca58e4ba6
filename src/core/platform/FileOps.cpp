#include "platform/FileOps.h"

#include "platform/AppError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tunedeck {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    // File systems without the flag still refuse to link over an existing name.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        throw AppError::fromErrno(error);
    if (::link(from.c_str(), to.c_str()) != 0)
        throw AppError::fromErrno(errno);
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str());
        throw AppError::fromErrno(unlinkError);
    }
}

} // namespace tunedeck
