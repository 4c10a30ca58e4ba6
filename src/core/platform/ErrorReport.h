#pragma once

#include "platform/AppError.h"
#include "platform/ErrorMessages.h"

namespace tunedeck {

class Platform;

// The one way a failure reaches the user: one box with OK, under the message's title or the program's.
// Code below the handlers throws AppError and never shows anything itself; a handler that catches it
// reports the error's own text, or the message its command gives the failure (errors::following, ...).
void reportError(Platform& platform, const ErrorMessage& message);
void reportError(Platform& platform, const AppError& error);

} // namespace tunedeck
