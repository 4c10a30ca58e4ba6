#include "playlists/PlaylistLines.h"

#include "util/AsciiText.h"
#include "util/FileUrl.h"

#include <cstring>
#include <functional>
#include <vector>

namespace tunedeck::playlists {

namespace {

// "scheme://..." for any scheme: a stream or a remote file, never a file of this machine.
bool hasUrlScheme(std::string_view text) {
    // Digits, '+', '-' and '.' count only after a first letter. "C:/a.mp3" stops at i = 1, where
    // ":/a" is not "://", so it is not taken for a URL.
    std::size_t i = 0;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z') ||
                               (i > 0 && ((text[i] >= '0' && text[i] <= '9') || text[i] == '+' ||
                                          text[i] == '-' || text[i] == '.'))))
        ++i;
    return i > 0 && text.substr(i, 3) == "://";
}

std::string_view lastPiece(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The path from folder `from` to `to`, both folded and absolute: "../Music/a.mp3".
std::string relativePath(std::string_view from, std::string_view to) {
    // Empty pieces are dropped, so "/" gives no pieces at all and a doubled '/' changes nothing.
    auto pieces = [](std::string_view p) {
        std::vector<std::string_view> out;
        std::size_t start = 0;
        while (start < p.size()) {
            std::size_t end = p.find('/', start);
            if (end == std::string_view::npos)
                end = p.size();
            if (end > start)
                out.push_back(p.substr(start, end - start));
            start = end + 1;
        }
        return out;
    };
    const auto a = pieces(from);
    const auto b = pieces(to);
    std::size_t common = 0;
    // The file's own name is never a folder in common.
    while (common < a.size() && common + 1 < b.size() && a[common] == b[common])
        ++common;
    // From "/home/u/Lists" to "/home/u/Music/a.mp3" two pieces are common, which leaves one "../"
    // for Lists and then "Music/a.mp3".
    std::string out;
    for (std::size_t i = common; i < a.size(); ++i)
        out += "../";
    for (std::size_t i = common; i < b.size(); ++i) {
        out += b[i];
        if (i + 1 < b.size())
            out += '/';
    }
    return out;
}

} // namespace

RawLine nextLine(std::string_view& bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
        ++i;
    std::size_t endLength = 0;
    if (i < bytes.size())
        endLength = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
    // Both views must lie side by side in the same buffer, because RawLine::whole() spans them
    // from text.data(). Empty input gives an empty line and consumes nothing, so a loop over lines
    // has to stop on empty bytes itself.
    RawLine line{bytes.substr(0, i), bytes.substr(i, endLength)};
    bytes.remove_prefix(i + endLength);
    return line;
}

bool isCommentOrBlank(std::string_view text) {
    for (const char c : text) {
        // Blanks before the '#' are allowed: "  # x" is a comment too.
        if (c == '#')
            return true;
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

bool fitsOnLine(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            return false;
    return true;
}

bool isHeader(std::string_view text) {
    return text.substr(0, 7) == "#EXTM3U";
}

bool isEntryInfo(std::string_view text) {
    // #EXTENC names the whole file's encoding: it belongs to no entry.
    return text.substr(0, 4) == "#EXT" && !isHeader(text) && text.substr(0, 7) != "#EXTENC";
}

namespace {

// Folds `path` into `out` ("" to start with), in pieces: a relative line is folded on from its
// playlist's folder without joining the two first. `floor` is how much of `out` ".." cannot take away
// (the leading "/.." pieces of a relative path). `out` is spelt "/a/b" either way until finishFold.
void foldInto(std::string& out, std::string_view path, bool absolute, std::size_t& floor) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view piece = path.substr(start, end - start);
        // Without a further '/', end is path.size(), so start passes it and the loop ends.
        start = end + 1;
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..") {
            // A relative "../../a/../b" grows to "/../.." with floor 6, then "/../../a"; the next
            // ".." cuts it back to length 6, and the result is "/../../b". Above the floor there
            // is a named piece to remove, so rfind finds its '/'.
            if (out.size() > floor) {
                out.resize(out.rfind('/'));
            } else if (!absolute) {
                // A leading ".." of a relative path has to stay, and raising the floor keeps the
                // next ".." from cancelling it. For an absolute path it is dropped, since the root
                // has no parent.
                out += "/..";
                floor = out.size();
            }
            continue;
        }
        out += '/';
        out += piece;
    }
}

void finishFold(std::string& out, bool absolute) {
    // An absolute path folded away to nothing is the root. A relative one loses the '/' that
    // foldInto puts before each piece, and stays empty when nothing is left.
    if (absolute) {
        if (out.empty())
            out = "/";
    } else if (!out.empty()) {
        out.erase(0, 1);
    }
}

} // namespace

std::string foldPath(std::string_view path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::string out;
    out.reserve(path.size() + 1);
    std::size_t floor = 0;
    foldInto(out, path, absolute, floor);
    finishFold(out, absolute);
    return out;
}

LineForm resolveLine(std::string_view text, std::string_view folder, std::string& path) {
    path.clear();
    // A NUL would cut the name short when the file is opened: such a line names nothing.
    if (isCommentOrBlank(text) || text.find('\0') != std::string_view::npos)
        return LineForm::None;
    if (startsWithNoCase(text, "file:")) {
        const std::optional<std::string> decoded = fileUrlFile(text);
        if (!decoded)
            return LineForm::None;
        std::size_t floor = 0;
        foldInto(path, *decoded, true, floor);
        finishFold(path, true);
        return LineForm::FileUrl;
    }
    if (hasUrlScheme(text))
        return LineForm::None;
    const bool absolute = text[0] == '/' || (!folder.empty() && folder[0] == '/');
    std::size_t floor = 0;
    if (text[0] != '/')
        foldInto(path, folder, absolute, floor);
    foldInto(path, text, absolute, floor);
    finishFold(path, absolute);
    if (text[0] == '/')
        return LineForm::Absolute;
    return LineForm::Relative;
}

bool pathInside(std::string_view path, std::string_view dir, std::string_view& rest) {
    if (dir.empty() || dir == "/") {
        if (path.empty() || path[0] != '/')
            return false;
        // The root is the one folder whose name ends in '/', so the general case below would lose
        // the '/' that `rest` must begin with.
        rest = path == "/" ? std::string_view() : path;
        return true;
    }
    if (path.size() < dir.size() || path.compare(0, dir.size(), dir) != 0)
        return false;
    // The match has to end at a piece boundary: "/music2/a.mp3" begins with "/music" but does not
    // lie in it.
    if (path.size() > dir.size() && path[dir.size()] != '/')
        return false;
    rest = path.substr(dir.size());
    return true;
}

std::string rewriteLine(std::string_view text, LineForm form, std::string_view oldPath,
                        std::string_view newPath, std::string_view folder) {
    const std::string_view newName = lastPiece(newPath);
    if (folderOf(oldPath) == folderOf(newPath)) {
        // Only the name changes: the rest of the line stays as the other player spelt it.
        const std::size_t slash = text.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
        const std::string_view prefix = text.substr(0, text.size() - last.size());
        const bool url = form == LineForm::FileUrl;
        if ((url ? percentDecode(last) : std::string(last)) == lastPiece(oldPath))
            return std::string(prefix) + (url ? percentEncode(newName) : std::string(newName));
    }
    switch (form) {
    case LineForm::FileUrl: {
        // The scheme and host stay as the other player wrote them ("file://localhost", "file:").
        const std::optional<std::string_view> path = fileUrlPath(text);
        const std::string_view lead =
            path ? text.substr(0, static_cast<std::size_t>(path->data() - text.data()))
                 : std::string_view("file://");
        return std::string(lead) + percentEncode(newPath);
    }
    case LineForm::Relative: {
        const std::string from = foldPath(folder);
        if (!from.empty() && from[0] == '/')
            return relativePath(from, newPath);
        return std::string(newPath);
    }
    default:
        return std::string(newPath);
    }
}

bool mayName(std::string_view text, std::string_view fileName) {
    const std::string_view last = lastPiece(text);
    if (last.empty() || last == "." || last == "..")
        return true;
    if (last == fileName)
        return true;
    if (last.find('%') == std::string_view::npos || !startsWithNoCase(text, "file:"))
        return false;
    // An escaped "." or ".." folds like a plain one.
    const std::string name = percentDecode(last);
    return name == fileName || name == "." || name == "..";
}

std::string_view dominantLineEnd(std::string_view bytes) {
    std::size_t crlf = 0, lf = 0, cr = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lf;
        } else if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++crlf;
                // Skips the LF of the pair, which would otherwise count as a line end of its own.
                ++i;
            } else {
                ++cr;
            }
        }
    }
    // A tie with CR LF goes to CR LF, and a tie between LF and CR to LF.
    if (lf > crlf && lf >= cr)
        return "\n";
    if (cr > crlf && cr > lf)
        return "\r";
    return "\r\n";
}

void appendPiece(std::string& out, std::string_view piece, std::string_view lineEnd, std::size_t start) {
    if (piece.empty())
        return;
    // Nothing is put before the first piece, even when a byte-order mark already stands in `out`.
    if (out.size() > start) {
        const char last = out.back();
        if (last != '\n' && last != '\r')
            out += lineEnd;
        else if (last == '\r' && piece[0] == '\n')
            // A lone CR followed by a blank LF line would read back as one CR LF.
            out += '\n';
    }
    out += piece;
}

std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // For "/a.mp3" the folder is "/" itself; cutting at the slash would give "", which stands for
    // a bare name.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// Only compared within one run, so the library's own string hash does.
std::uint64_t categoryHash(std::string_view category) {
    // With a plain XOR in songHash, a category equal to the name would cancel to 0 and swapping
    // the two would give the same hash. The factor is odd, so the multiplication loses no bits.
    return std::hash<std::string_view>{}(category)*0x9E3779B97F4A7C15ull;
}

std::uint64_t songHash(std::uint64_t categoryHash, std::string_view name) {
    return categoryHash ^ std::hash<std::string_view>{}(name);
}

std::uint64_t songHash(std::string_view category, std::string_view name) {
    return songHash(categoryHash(category), name);
}

} // namespace tunedeck::playlists
