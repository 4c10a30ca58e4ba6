#pragma once

#include <string>
#include <string_view>

namespace tunedeck {

// Replaces the whole content of a file so that a failure never leaves it damaged: the bytes go to a
// temporary file in the same folder, every write is checked, the data is flushed to disk and the
// temporary file is renamed over the old one. A symbolic link is followed and its target replaced; the
// old file's permissions are kept (a new file gets the usual ones under the umask). On failure the
// temporary file is removed, the old file is left byte-identical and an AppError carries errno.
void writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace tunedeck
