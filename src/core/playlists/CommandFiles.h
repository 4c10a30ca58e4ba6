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

// Deletes a file the user confirmed: to the desktop's trash, or unlinked where the trash cannot take it.
void discardFile(Platform& platform, const std::string& path);

} // namespace tunedeck
