#include "editing/FileTransfer.h"

#include "playlists/PlaylistLines.h"
#include "util/AsciiText.h"
#include "util/FileUrl.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace tunedeck::editing {

namespace {

// The path with every link, "." and ".." resolved; nullopt when some part of it is missing.
std::optional<std::string> realPath(const std::string& path) {
    // With a null buffer realpath allocates its result with malloc, so it has to be released with
    // free.
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    const std::unique_ptr<char, Free> resolved(::realpath(path.c_str(), nullptr));
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

} // namespace

std::string uriList(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& path : paths) {
        out += fileUrl(path);
        out += "\r\n";
    }
    return out;
}

std::string pathLines(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& path : paths) {
        // The break goes between paths, so the text does not end in one.
        if (!out.empty())
            out += '\n';
        out += path;
    }
    return out;
}

DroppedFiles parseUriList(std::string_view list) {
    DroppedFiles files;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // A NUL would cut the name short when the file is opened; an escaped '/' names no file at all.
        std::string path = fileUrlFile(line).value_or(std::string());
        if (path.empty()) {
            ++files.others;
            continue;
        }
        files.paths.push_back(std::move(path));
    }
    return files;
}

namespace {

// The song that `inside` ("/Jazz/a.mp3", under the songs folder) names when the walk would list it: no
// piece hidden or unfit for a playlist line, an MP3 file at the end.
std::optional<FolderSong> walkedSong(std::string_view inside) {
    std::string_view rest = inside;
    while (!rest.empty()) {
        rest.remove_prefix(1); // the separator
        const std::string_view piece = rest.substr(0, rest.find('/'));
        if (!playlists::fitsOnLine(piece) || piece.empty() || piece.front() == '.')
            return std::nullopt;
        rest.remove_prefix(piece.size());
    }
    const std::size_t slash = inside.rfind('/');
    const std::string_view entry = inside.substr(slash + 1);
    // ".mp3" alone names no song (and is hidden besides).
    if (entry.size() <= 4 || !endsWithNoCase(entry, ".mp3"))
        return std::nullopt;
    return FolderSong{std::string(inside.substr(0, slash)), std::string(entry.substr(0, entry.size() - 4)),
                      std::string(entry.substr(entry.size() - 4))};
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::optional<FolderSong> songInFolder(const std::string& path, const std::string& songsDir) {
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // As the walk reaches it: down from the songs folder by the names given, links followed, so a song
    // under a linked folder is the song the list shows there. ".." folded by name must still name the file.
    const std::string folded = playlists::foldPath(path);
    std::string_view inside;
    struct stat named {};
    if (playlists::pathInside(folded, playlists::foldPath(songsDir), inside) && !inside.empty() &&
        ::stat(folded.c_str(), &named) == 0 && sameFile(st, named))
        if (std::optional<FolderSong> song = walkedSong(inside))
            return song;
    // Or by where it really lies, for a file reached from outside through a link, or a songs folder
    // given through one.
    const std::optional<std::string> file = realPath(path);
    const std::optional<std::string> folder = realPath(songsDir.empty() ? "/" : songsDir);
    if (!file || !folder || !playlists::pathInside(*file, *folder, inside) || inside.empty())
        return std::nullopt;
    return walkedSong(inside);
}

} // namespace tunedeck::editing
