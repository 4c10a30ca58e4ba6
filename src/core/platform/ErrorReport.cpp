/*
 * Shows a failure in one message box with an OK button. An AppError is first wrapped as an
 * ErrorMessage of kind Warning, so both overloads end in the same call; the error's number is not
 * shown.
 */
#include "platform/ErrorReport.h"

#include "Version.h"
#include "platform/Platform.h"

namespace tunedeck {

void reportError(Platform& platform, const ErrorMessage& message) {
    const MsgIcon icon =
        message.kind == ErrorMessage::Kind::Notice ? MsgIcon::Information : MsgIcon::Exclamation;
    platform.messageBox(message.text, MsgButtons::Ok, icon,
                        message.title.empty() ? kAppTitle : message.title);
}

void reportError(Platform& platform, const AppError& error) {
    // The empty title selects kAppTitle in the other overload.
    reportError(platform, ErrorMessage{error.what(), ErrorMessage::Kind::Warning, {}});
}

} // namespace tunedeck
