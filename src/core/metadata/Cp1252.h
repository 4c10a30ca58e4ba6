#pragma once

#include <string>
#include <string_view>

namespace tunedeck {

// Windows-1252, the code page of the tags this program reads and writes. Every byte has a character: the
// five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) stand for the C1 controls of the same
// value, so any byte string survives a round trip.
std::string cp1252ToUtf8(std::string_view bytes);

// One byte per character; a character the code page cannot hold, or a byte that is not valid UTF-8,
// becomes "?".
std::string utf8ToCp1252(std::string_view text);

} // namespace tunedeck
