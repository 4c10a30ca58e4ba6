/*
 * Deletes a file by way of the trash, falling back to unlinking once the user agrees. The question
 * for many files stands apart: it only returns the answer, and the deleting is left to its caller.
 */
#include "editing/Trash.h"

#include "Version.h"
#include "platform/AppError.h"
#include "platform/Platform.h"

#include <cerrno>
#include <unistd.h>

namespace tunedeck {

bool confirmDeleteForGood(Platform& platform, const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    return platform.messageBox("'" + name + "' cannot be moved to the trash. Delete it permanently?",
                               MsgButtons::YesNoDefaultNo, MsgIcon::Exclamation, kAppTitle) == MsgResult::Yes;
}

bool confirmDeleteAllForGood(Platform& platform, int count) {
    // No and Cancel both come back as false.
    return platform.messageBox("These " + std::to_string(count) +
                                   " songs cannot be moved to the trash. Delete them permanently?",
                               MsgButtons::YesToAllNoCancel, MsgIcon::Exclamation,
                               kAppTitle) == MsgResult::YesToAll;
}

void unlinkFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0)
        throw AppError::fromErrno(errno);
}

bool discardFile(Platform& platform, const std::string& path) {
    // True means the file has left its place, whether trashed or unlinked.
    if (platform.moveToTrash(path))
        return true;
    if (!confirmDeleteForGood(platform, path))
        return false;
    unlinkFile(path);
    return true;
}

} // namespace tunedeck
