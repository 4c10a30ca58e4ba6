#pragma once

#include <string>

namespace tunedeck {

// True when a name typed by the user can only name a file inside the folder it is joined to: not empty,
// not "." or "..", and free of path separators and NUL characters.
bool isPlainFileName(const std::string& name);

// Renames a file without ever replacing one that already stands at `to`. Throws AppError (EEXIST when
// the name is taken).
void renameNoReplace(const std::string& from, const std::string& to);

} // namespace tunedeck
