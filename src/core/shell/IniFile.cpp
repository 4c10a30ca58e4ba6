#include "shell/IniFile.h"

#include "util/AsciiText.h"
#include "util/Fd.h"
#include "util/WholeFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The name of a section header line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    // Without a ']' close is npos and the rest of the line is the name: "[Main" opens the section
    // Main.
    std::size_t close = line.find(']');
    return trim(line.substr(0, close));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line) {
    std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[')
        return std::nullopt;
    // The first '=' divides the line, so a value may hold more of them: "a=b=c" gives a the value
    // "b=c".
    std::size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    std::string_view name = trim(trimmed.substr(0, eq));
    if (name.empty())
        return std::nullopt;
    return KeyLine{name, trim(trimmed.substr(eq + 1))};
}

} // namespace

bool IniFile::sameName(std::string_view a, std::string_view b) {
    return equalsNoCase(a, b);
}

IniFile IniFile::load(const std::string& path) {
    const Fd fd(openRegularFile(path));
    if (!fd.valid())
        return {};
    std::string text;
    // Reading never fails: what cannot be read is a file without keys.
    if (readToEnd(fd.get(), text) != 0)
        text.clear();
    return parse(text);
}

IniFile IniFile::parse(std::string_view text) {
    IniFile file;
    // An editor's byte-order mark would otherwise make the first section header a line of text.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) {
        file.bom_ = std::string(kBom);
        text.remove_prefix(kBom.size());
    }
    // A file saved with CR alone between its lines.
    const char breakChar = text.find('\n') == std::string_view::npos ? '\r' : '\n';
    while (!text.empty()) {
        const std::size_t at = text.find(breakChar);
        Line line;
        if (at == std::string_view::npos) {
            // A CR that ends the file ends its last line; the value before it must not carry it.
            const bool cr = text.back() == '\r';
            line.text = std::string(text.substr(0, cr ? text.size() - 1 : text.size()));
            line.end = cr ? "\r" : "";
            text = {};
        } else if (breakChar == '\r') {
            line.text = std::string(text.substr(0, at));
            line.end = "\r";
            text.remove_prefix(at + 1);
        } else {
            // Only the one CR that makes CR LF is part of the end: a CR run keeps the rest as text.
            const bool crlf = at > 0 && text[at - 1] == '\r';
            line.text = std::string(text.substr(0, crlf ? at - 1 : at));
            line.end = crlf ? "\r\n" : "\n";
            text.remove_prefix(at + 1);
        }
        file.lines_.push_back(std::move(line));
    }
    if (!file.lines_.empty() && !file.lines_.front().end.empty())
        file.eol_ = file.lines_.front().end;
    return file;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    bool inSection = false;
    bool seenSection = false;
    for (const Line& line : lines_) {
        if (auto name = sectionName(line.text)) {
            // Only the first section of a name counts, as with the platform's own reader.
            if (inSection)
                return std::nullopt;
            // seenSection stays set, so a later header of the same name cannot open the section
            // again.
            inSection = !seenSection && equalsNoCase(*name, section);
            seenSection = seenSection || inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (auto entry = keyLine(line.text); entry && equalsNoCase(entry->name, key))
            return std::string(entry->value);
    }
    return std::nullopt;
}

void IniFile::setValue(const std::string& section, const std::string& key, const std::string& value) {
    // A line break inside the value would be read back as a line of its own, perhaps as another
    // key or section, so each becomes a blank.
    std::string clean = value;
    for (char& c : clean) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }

    // lines_.size() stands for "not found". The search takes the first section of the name, the
    // same one that value() reads.
    std::size_t header = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = sectionName(lines_[i].text); name && equalsNoCase(*name, section)) {
            header = i;
            break;
        }
    }
    if (header == lines_.size()) {
        insertLine(lines_.size(), "[" + section + "]");
        insertLine(lines_.size(), key + "=" + clean);
        return;
    }

    // A new key goes after the last key line of the section, or right after its header. With
    // "[A]", "x=1", "", "[B]" it lands at index 2, and the blank line still divides the sections.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < lines_.size() && !sectionName(lines_[i].text); ++i) {
        auto entry = keyLine(lines_[i].text);
        if (!entry)
            continue;
        // entry->name points into the line being replaced; the new text is built in full before
        // the assignment, so the view is still valid when it is copied.
        if (equalsNoCase(entry->name, key)) {
            // The key keeps the spelling the file gave it, and the line its own end.
            lines_[i].text = std::string(entry->name) + "=" + clean;
            return;
        }
        insertAt = i + 1;
    }
    insertLine(insertAt, key + "=" + clean);
}

void IniFile::insertLine(std::size_t at, std::string text) {
    if (at == lines_.size() && !lines_.empty()) {
        std::string& end = lines_.back().end;
        if (end.empty())
            end = eol_;
        // A CR alone would join the new line to this one where lines end at LF: it becomes CR LF.
        else if (end == "\r" && eol_ != "\r")
            end = "\r\n";
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), eol_});
}

std::string IniFile::text() const {
    std::string out = bom_;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.end;
    }
    return out;
}

void IniFile::save(const std::string& path) const {
    writeFileAtomically(path, text());
}

} // namespace tunedeck
