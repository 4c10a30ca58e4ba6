#pragma once

#include <string>

namespace tunedeck {

// The bitrate of a file whose first frame header is one of two kinds (FF FB 80: 112, FF FB 90: 128);
// `defaultBitrate` for every other file. Throws AppError when the file cannot be opened or read.
int detectBitrate(const std::string& filename, int defaultBitrate);

} // namespace tunedeck
