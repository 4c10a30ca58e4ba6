#pragma once

#include <string>

namespace tunedeck {

// A count as the pattern "###,###,###" writes it: digits grouped by three with the locale's `separator`,
// and no digits at all for zero ("" for 0, "1,234" for 1234).
std::string groupDigits(long long value, const std::string& separator);

// A file size in kilobytes, rounded (halves away from zero), grouped and followed by "KB": "3,906KB" for
// 4,000,000 bytes, "KB" alone under half a kilobyte.
std::string kilobyteText(long long bytes, const std::string& separator);
// The kilobytes kilobyteText shows.
long long roundedKilobytes(long long bytes);

// A number with zeros in front up to `width` digits ("007"); a negative number as it stands.
std::string zeroPadded(int value, std::size_t width);

} // namespace tunedeck
