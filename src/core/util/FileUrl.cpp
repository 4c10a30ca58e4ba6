/*
 * Converts between paths and file URLs byte by byte, without looking at the disk. Writing puts a
 * fixed prefix before the percentEncode result. Reading takes two steps: fileUrlPath strips scheme
 * and host but leaves the escapes, then fileUrlFile decodes and compares the result with the
 * escaped form, so decoding must come last.
 */
#include "util/FileUrl.h"

#include "util/AsciiText.h"

#include <algorithm>
#include <cstring>

namespace tunedeck {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bytes a file URL may hold as they are; everything else is written as %XX.
bool urlSafe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the terminating NUL of its list, so a zero byte needs its own test to be
    // escaped.
    return std::strchr("-._~!$&'()*+,=:@/", c) != nullptr && c != '\0';
}

} // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, the '/'.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string percentEncode(std::string_view text) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, because a negative char shifted right would index before the digits; byte 0xC3
        // gives 12 and 3, "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (urlSafe(c)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string fileUrl(std::string_view path) {
    return "file://" + percentEncode(path);
}

// The result is a view into `url`, so it is valid only as long as that text.
std::optional<std::string_view> fileUrlPath(std::string_view url) {
    if (url.size() < 5 || !startsWithNoCase(url, "file:"))
        return std::nullopt;
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The length test turns the prefix match into a whole match: "localhost2" is another host.
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return std::nullopt;
    return rest;
}

std::optional<std::string> fileUrlFile(std::string_view url) {
    const std::optional<std::string_view> encoded = fileUrlPath(url);
    if (!encoded)
        return std::nullopt;
    // "/a%2Fb" decodes to "/a/b", two slashes against one, and is refused.
    std::string path = percentDecode(*encoded);
    // An escaped '/' is part of one piece's name, not a separator between two.
    if (path.find('\0') != std::string::npos ||
        std::count(path.begin(), path.end(), '/') != std::count(encoded->begin(), encoded->end(), '/'))
        return std::nullopt;
    return path;
}

} // namespace tunedeck
