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

// The same without replacing: false when a character cannot be held (or the text is not UTF-8), and
// `bytes` is then unspecified.
bool utf8ToCp1252Exact(std::string_view text, std::string& bytes);

// An old tag's text: UTF-8 when the bytes are valid UTF-8 holding at least one multi-byte sequence, as
// several taggers write them, otherwise Windows-1252. With `filled` (the text fills its field, so its end
// may have cut a character short) a last sequence cut off is dropped.
std::string legacyTextToUtf8(std::string_view bytes, bool filled);

enum class ByteOrder { LittleEndian, BigEndian };

// A UTF-16 text in the given byte order as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, ByteOrder order);

// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

} // namespace tunedeck
