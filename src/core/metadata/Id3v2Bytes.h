#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The byte-level pieces of an ID3v2 tag that its reader and its writer both take apart.
namespace tunedeck::id3v2 {

inline constexpr std::size_t kHeader = 10;
// Header flags.
inline constexpr unsigned kUnsync = 0x80, kExtended = 0x40, kFooter = 0x10;

inline std::uint32_t byteAt(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

inline std::uint32_t be32(std::string_view s, std::size_t i) {
    return byteAt(s, i) << 24 | byteAt(s, i + 1) << 16 | byteAt(s, i + 2) << 8 | byteAt(s, i + 3);
}

// Seven bits a byte; -1 when a byte has its top bit set.
inline long long syncsafe(std::string_view s, std::size_t i) {
    long long v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (byteAt(s, i + k) & 0x80)
            return -1;
        v = v << 7 | byteAt(s, i + k);
    }
    return v;
}

// A frame id of capital letters and digits: anything else is padding or damage.
inline bool validId(std::string_view id) {
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

} // namespace tunedeck::id3v2
