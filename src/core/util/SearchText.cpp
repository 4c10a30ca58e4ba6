#include "util/SearchText.h"

#include <array>
#include <cstdint>

namespace tunedeck {

namespace {

// U+00C0 to U+017F, one letter each: the base letter; '*' keeps the character (× and ÷); a capital marks
// a letter that folds to two (A "ae", T "th", S "ss", I "ij", O "oe").
constexpr std::string_view kLatin = "aaaaaaAceeeeiiiidnooooo*ouuuuyTSaaaaaaAceeeeiiiidnooooo*ouuuuyTy"
                                    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiIIjjkkkllllllll"
                                    "llnnnnnnnnnooooooOOrrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin.size() == 0x180 - 0xC0);

constexpr std::array<char, 128> asciiTable() {
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}
constexpr std::array<char, 128> kAscii = asciiTable();

void appendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

void appendSearchFolded(std::string_view text, std::string& out) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += kAscii[c];
            ++i;
            continue;
        }
        // Only two-byte sequences hold what folds; longer ones and stray bytes pass through.
        if ((c & 0xE0) != 0xC0 || i + 1 >= n || !continuation(static_cast<unsigned char>(text[i + 1])) ||
            c < 0xC2) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const char32_t cp = (char32_t(c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
        i += 2;
        if (cp >= 0xC0 && cp < 0x180) {
            switch (const char base = kLatin[cp - 0xC0]) {
            case '*':
                appendUtf8(cp, out);
                break;
            case 'A':
                out += "ae";
                break;
            case 'T':
                out += "th";
                break;
            case 'S':
                out += "ss";
                break;
            case 'I':
                out += "ij";
                break;
            case 'O':
                out += "oe";
                break;
            default:
                out += base;
            }
        } else if (cp >= 0x300 && cp < 0x370) {
            // A combining mark: the letter before it stands alone.
        } else if (cp >= 0x391 && cp <= 0x3A9) {
            appendUtf8(cp + 0x20, out); // Greek capitals
        } else if (cp >= 0x410 && cp <= 0x42F) {
            appendUtf8(cp + 0x20, out); // Cyrillic capitals А-Я
        } else if (cp >= 0x400 && cp <= 0x40F) {
            appendUtf8(cp + 0x50, out); // Cyrillic capitals Ѐ-Џ
        } else {
            appendUtf8(cp, out);
        }
    }
}

std::string searchFolded(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendSearchFolded(utf8, out);
    return out;
}

} // namespace tunedeck
