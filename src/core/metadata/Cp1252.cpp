/*
 * Converts tag text between Windows-1252, UTF-16 and UTF-8, one character at a time through a code
 * point. Text coming in as UTF-8 goes through nextChar, which checks it strictly, and then encode;
 * text going out as UTF-8 goes through appendUtf8. The guess at an old tag's encoding rests on the
 * same strict check: bytes nextChar refuses are read as Windows-1252. No state is kept between
 * calls.
 */
#include "metadata/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tunedeck {

namespace {

// 0x80..0x9F; the other bytes are the Latin-1 characters of the same value.
constexpr std::array<char32_t, 32> kHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte holds the length mark and the top bits, and each following byte six more: U+20AC
// becomes E2 82 AC. Surrogates are not checked here, so the caller has to replace them first.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The byte for `c`, or -1 when the code page has none.
int encode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // U+0080 to U+009F come here too, since those bytes mostly mean other characters: U+0081 is
    // found at index 1 and gives byte 81, while U+0080 is not in the table and gives -1.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 character at `pos`, advancing it; -1 for an ill-formed sequence (one byte skipped).
std::int32_t nextChar(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t c;
    // The smallest value that needs this length. A smaller one is an overlong form, such as C0 80
    // for zero, and is refused below.
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        return -1;
    }
    // A separate position, stored back only on success, so a bad sequence costs just its lead
    // byte. In C3 41 the C3 fails and the next call still reads the "A".
    std::size_t p = pos;
    for (int i = 0; i < extra; ++i, ++p) {
        if (p >= s.size() || (static_cast<unsigned char>(s[p]) & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | (static_cast<unsigned char>(s[p]) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    pos = p;
    return static_cast<std::int32_t>(c);
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        appendUtf8(out, u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : char32_t{u});
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Each skipped byte gives its own "?": a text ending in the cut-off E2 82 ends in two.
        const std::int32_t c = nextChar(text, pos);
        const int byte = c < 0 ? -1 : encode(static_cast<char32_t>(c));
        out += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return out;
}

bool utf8ToCp1252Exact(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::int32_t c = nextChar(text, pos);
        const int byte = c < 0 ? -1 : encode(static_cast<char32_t>(c));
        if (byte < 0)
            return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

bool isUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size())
        if (nextChar(bytes, pos) < 0)
            return false;
    return true;
}

std::string legacyTextToUtf8(std::string_view bytes, bool filled) {
    // Most tags are plain ASCII, the same bytes in either reading.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
        return std::string(bytes);
    bool multiByte = false;
    std::size_t pos = 0;
    std::size_t end = bytes.size();
    while (pos < end) {
        const std::size_t start = pos;
        const std::int32_t c = nextChar(bytes, pos);
        if (c < 0) {
            // A fixed-width field may cut the last character short; anything else is not UTF-8.
            std::size_t p = start + 1;
            while (p < bytes.size() && (static_cast<unsigned char>(bytes[p]) & 0xC0) == 0x80)
                ++p;
            const auto lead = static_cast<unsigned char>(bytes[start]);
            const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            // The cut is accepted only at the very end, with a lead byte that can begin a valid
            // character, and after an earlier multi-byte character has shown the text to be UTF-8.
            // A filled field with C3 A9 early on and a lone C3 as its last byte loses that C3;
            // without the C3 A9 the whole field is read as Windows-1252.
            if (filled && lead >= 0xC2 && lead <= 0xF4 && p == bytes.size() && p - start < want &&
                multiByte) {
                end = start;
                break;
            }
            return cp1252ToUtf8(bytes);
        }
        if (c >= 0x80)
            multiByte = true;
    }
    return multiByte ? std::string(bytes.substr(0, end)) : cp1252ToUtf8(bytes);
}

std::string utf16ToUtf8(std::string_view bytes, ByteOrder order) {
    const bool bigEndian = order == ByteOrder::BigEndian;
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    // Steps by whole units, so an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate gives ten bits: D83D DE00 is 10000 + (3D << 10) + 200 = 1F600,
                // all in hex. The extra step of 2 skips the low half, which would otherwise be
                // decoded again.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // Only a surrogate without its partner is still in this range; the unit after it is
        // decoded on its own.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

} // namespace tunedeck
