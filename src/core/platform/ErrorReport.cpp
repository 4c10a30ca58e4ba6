#include "platform/ErrorReport.h"

#include "Version.h"
#include "platform/Platform.h"

namespace tunedeck {

void reportError(Platform& platform, const AppError& error) {
    platform.messageBox(error.what(), MsgButtons::Ok, MsgIcon::Exclamation, kAppTitle);
}

} // namespace tunedeck
