/*
 * Turns an errno value into an AppError holding both the number and its strerror text.
 */
#include "platform/AppError.h"

#include <cstring>

namespace tunedeck {

AppError AppError::fromErrno(int error) {
    // The text is copied into the exception at once, because a later strerror call may overwrite
    // the buffer.
    return AppError(error, std::strerror(error));
}

} // namespace tunedeck
