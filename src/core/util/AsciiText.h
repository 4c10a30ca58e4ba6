#pragma once

#include <string>
#include <string_view>

namespace tunedeck {

// Letter case as file endings, INI names and URL schemes know it: A-Z and a-z only. Bytes past ASCII
// (UTF-8 or Windows-1252 letters) are never folded, whatever the locale.

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

constexpr bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && equalsNoCase(text.substr(text.size() - ending.size()), ending);
}

} // namespace tunedeck
