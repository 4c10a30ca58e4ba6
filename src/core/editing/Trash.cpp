/*
 * Deletes a file through the trash, falling back to a permanent delete only after the user answers
 * Yes.
 */
#include "editing/Trash.h"

#include "Version.h"
#include "platform/AppError.h"
#include "platform/Platform.h"

#include <cerrno>
#include <unistd.h>

namespace tunedeck {

bool discardFile(Platform& platform, const std::string& path) {
    if (platform.moveToTrash(path))
        return true;
    // A path without a slash is shown whole, since npos + 1 wraps to 0.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (platform.messageBox("'" + name + "' cannot be moved to the trash. Delete it permanently?",
                            MsgButtons::YesNo, MsgIcon::Exclamation, kAppTitle) != MsgResult::Yes)
        return false;
    if (::unlink(path.c_str()) != 0)
        throw AppError::fromErrno(errno);
    return true;
}

} // namespace tunedeck
