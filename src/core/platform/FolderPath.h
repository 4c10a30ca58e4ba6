#pragma once

#include <string>

namespace tunedeck {

// The songs and playlist folders are kept without a trailing separator, so the root is kept as "".
// Category paths and names join that form by plain concatenation (folder + "/Jazz" + "/" + name gives
// "/Jazz/name" for the root, never "//Jazz/name"); only the folder on its own, to be opened or shown,
// needs the root spelt out.
inline std::string folderPath(const std::string& folder) {
    return folder.empty() ? std::string("/") : folder;
}

} // namespace tunedeck
