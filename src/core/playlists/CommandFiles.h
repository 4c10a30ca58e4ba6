#pragma once

#include <string>
#include <vector>

namespace tunedeck {

class Platform;

// File steps of the playlist commands. Each throws AppError with errno on failure.

// The lines, each followed by CR LF, as a playlist file holds them.
std::string playlistText(const std::vector<std::string>& lines);

// Creates an empty file that must not exist yet. Returns false (and creates nothing) when the name is
// taken by any entry, a dangling link included.
bool createExclusive(const std::string& path);

// Deletes a file the user confirmed: to the desktop's trash. Where the trash cannot take it, the user is
// asked (naming the file without its folder) before it is deleted for good; false when the answer is No
// and the file stays.
bool discardFile(Platform& platform, const std::string& path);

} // namespace tunedeck
