/*
 * Converts between song files and the text that drags and the clipboard carry. Going out, paths
 * become a URI list or plain lines; coming in, parseUriList decodes the local paths and counts the
 * other entries, and songInFolder then decides whether one path is a song of the songs folder.
 */
#include "editing/FileTransfer.h"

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
        // A last line without a line feed uses up the rest, which ends the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        // Trimming the CR lets lists with CR LF and with bare LF read alike.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // In a text/uri-list a line starting with # is a comment, so it does not count as a
        // refused entry.
        if (line.empty() || line.front() == '#')
            continue;
        const std::optional<std::string_view> encoded = fileUrlPath(line);
        std::string path = encoded ? percentDecode(*encoded) : std::string();
        // A NUL would cut the name short when the file is opened.
        if (path.empty() || path.find('\0') != std::string::npos) {
            ++files.others;
            continue;
        }
        files.paths.push_back(std::move(path));
    }
    return files;
}

std::optional<FolderSong> songInFolder(const std::string& path, const std::string& songsDir) {
    // A relative path would be resolved against the process's working directory, so it is refused
    // first.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    const std::optional<std::string> file = realPath(path);
    const std::optional<std::string> folder = realPath(songsDir.empty() ? "/" : songsDir);
    if (!file || !folder)
        return std::nullopt;
    struct stat st {};
    if (::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // The folder with its separator: /home/u/Music must not take /home/u/Music2/a.mp3.
    const std::string prefix = folder->back() == '/' ? *folder : *folder + '/';
    if (file->size() <= prefix.size() || file->compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // The slash before the first part is kept, so a song directly in the folder gets the category
    // "". For "/Jazz/a.mp3" the last slash is at 5, which gives "/Jazz", "a" and ".mp3".
    const std::string inside = file->substr(prefix.size() - 1); // "/Jazz/a.mp3"
    const std::size_t slash = inside.rfind('/');
    const std::string entry = inside.substr(slash + 1);
    // ".mp3" alone names no song.
    if (entry.size() <= 4 || !endsWithNoCase(entry, ".mp3"))
        return std::nullopt;
    return FolderSong{inside.substr(0, slash), entry.substr(0, entry.size() - 4),
                      entry.substr(entry.size() - 4)};
}

} // namespace tunedeck::editing
