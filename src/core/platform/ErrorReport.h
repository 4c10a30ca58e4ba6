#pragma once

#include "platform/AppError.h"

namespace tunedeck {

class Platform;

// The one way a failure from below the handlers reaches the user: the error's text in a warning box with
// OK, under the program's title. Code below the handlers throws AppError and never shows anything itself.
void reportError(Platform& platform, const AppError& error);

} // namespace tunedeck
