#pragma once

#include "platform/FileIdentity.h"

#include <string>
#include <string_view>

namespace tunedeck {

// Replaces the whole content of a file so that a failure never leaves it damaged: the bytes go to a
// temporary file in the same folder (".tunedeck-" and six characters, so it fits beside any name), every
// write is checked, the data is flushed to disk and the temporary file is renamed over the old one. A
// symbolic link is followed and its target replaced; the old file's permissions are kept (a new file gets
// the usual ones under the umask). A target that an ordinary open for writing refuses (no write
// permission, a FIFO, a device, a folder) is refused with that errno and left alone. Temporary files that
// a killed save left in the folder are removed on the way. On failure the temporary file is removed, the
// old file is left byte-identical and an AppError carries errno. Returns the identity of the file put in
// place, so that a later check does not take this write for another program's.
FileIdentity writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace tunedeck
