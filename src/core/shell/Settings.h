#pragma once

#include <string>

namespace tunedeck {

// A value of the settings file at `path` as the program reads it: `def` when the key is missing, then cut
// to the length the platform's reader hands back (the two folders come back whole) and trimmed.
std::string readSettingFile(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& def);

} // namespace tunedeck
