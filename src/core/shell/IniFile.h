#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck {

// A private-profile file: "[Section]" lines followed by "key=value" lines. Section and key names match
// without regard to ASCII letter case; the first matching section and key count. Lines that are not
// keys (comments starting with ';' or '#', blanks, anything else) are kept as they stand, and so is the
// order of existing keys. Lines end at LF; a CR just before the LF belongs to the line end, and so does a
// CR that ends the file; any other CR belongs to the line's text, except in a file without any LF, whose
// lines end at CR. A UTF-8 byte-order mark before the first line is no part of it. A rewrite gives back
// the mark and every line it did not change byte for byte, each changed line keeps its own end, and added
// lines take the end of the file's first line.
class IniFile {
public:
    // A missing or unreadable file reads as an empty one.
    static IniFile load(const std::string& path);
    static IniFile parse(std::string_view text);

    // The value with blanks around it removed, or nothing when the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key's value, or adds the key after the last key of its section, or adds the section
    // at the end. Line breaks and NULs in the value become blanks, so a value can never add lines.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    std::string text() const;
    // Whether two section or key names are the same name for this file: ASCII letter case aside.
    static bool sameName(std::string_view a, std::string_view b);
    // Writes the whole file through writeFileAtomically; throws AppError.
    void save(const std::string& path) const;

private:
    struct Line {
        std::string text;
        std::string end; // "\n", "\r\n", "\r", or "" for a last line without one
    };
    // Inserts a line with the file's line end; a last line without an end gets one first.
    void insertLine(std::size_t at, std::string text);

    std::string bom_;
    std::vector<Line> lines_;
    std::string eol_ = "\n";
};

} // namespace tunedeck
