#include "Form1.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tunedeck {

namespace {

constexpr int kElementNotFound = 35601;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// A "." or ".." piece could lead out of the songs directory.
bool hasDotSegment(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::size_t n = end - start;
        if ((n == 1 || n == 2) && path.compare(start, n, std::string(n, '.')) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// p for the key itemKey(p) makes ("Key0", "Key12"), -1 for any other key.
int keyPosition(const std::string& key) {
    if (key.size() < 4 || key.size() > 13 || key.compare(0, 3, "Key") != 0 ||
        (key[3] == '0' && key.size() > 4))
        return -1;
    long long p = 0;
    for (std::size_t i = 3; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return -1;
        p = p * 10 + (key[i] - '0');
    }
    return p > 2147483647 ? -1 : static_cast<int>(p);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

void Form1::loadPlaylist(const std::string& path) {
    if (!fileExists(path)) {
        message("The playlist '" + path + "' does not exist.  It will be removed from the list of playlists.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to open playlist");
        itemdelete_Click();
        return;
    }
    songview2.setSorted(false);
    songview2.setSortKey(1);
    songview2.setSortOrder(0);

    Fd file(openRegularFile(path));
    if (file.get() < 0) {
        const int error = errno;
        songview2.setSorted(true);
        message("The following error occured: '" + std::string(std::strerror(error)) + "'", MsgButtons::Ok,
                MsgIcon::Exclamation);
        return;
    }

    const std::string& dir = musicFilesDir;
    int n = 0;
    bool outside = false;
    auto handleLine = [&](const std::string& line) {
        // A NUL would cut the path short, so such a line cannot name a song.
        if (line.size() <= dir.size() || line[dir.size()] != '/' || !startsWithNoCase(line, dir) ||
            line.find('\0') != std::string::npos) {
            outside = true;
            return;
        }
        const std::string rest = line.substr(dir.size());
        if (hasDotSegment(rest)) {
            outside = true;
            return;
        }
        const std::size_t last = rest.rfind('/');
        std::string entry = rest.substr(last + 1);
        if (entry.empty())
            return;
        const int before = songview2.count();
        addItem(entry, rest.substr(0, last), songview2, false, true, n, nullptr);
        // A row that addItem made but could not finish still holds position n.
        if (songview2.count() > before)
            ++n;
    };

    int readError = 0;
    {
        // Rows arrive in file order: adding them unsorted and arranging once gives the same order.
        songview2.beginUpdate();
        std::string line;
        bool afterCr = false;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                readError = errno;
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i) {
                const char c = buffer[i];
                if (c == '\n' && afterCr) {
                    afterCr = false;
                    continue;
                }
                afterCr = c == '\r';
                if (c == '\r' || c == '\n') {
                    handleLine(line);
                    line.clear();
                } else {
                    line += c;
                }
            }
        }
        if (!line.empty())
            handleLine(line);
        songview2.endUpdate();
    }
    songview2.setSorted(true);

    if (readError != 0)
        message("The following error occured: '" + std::string(std::strerror(readError)) + "'",
                MsgButtons::Ok, MsgIcon::Exclamation);
    if (outside)
        message(
            "One or more songs in the playlist '" + path + "' is not located in the Music Songs Directory '" +
                musicFilesDir +
                "' and cannot be handled by Tunedeck.\r\rThe author regrets this shortfall, and will have "
                "it remedied in future versions in the near future.",
            MsgButtons::Ok, MsgIcon::Information);
}

bool Form1::saveList(const std::string& filename, ListView& list) {
    // Each row goes to the place its key names; one pass over the rows instead of a lookup per place.
    std::vector<const SongRow*> byPosition(static_cast<std::size_t>(list.count()), nullptr);
    for (const SongRow* row : list.rows()) {
        const int p = keyPosition(row->key());
        if (p >= 0 && p < list.count())
            byPosition[static_cast<std::size_t>(p)] = row;
    }
    std::string data;
    data.reserve(byPosition.size() * (musicFilesDir.size() + 64));
    for (const SongRow* row : byPosition) {
        if (!row)
            throw AppError(kElementNotFound, "Element not found");
        if (useShortFilenames) {
            data += playlistLine(*row);
        } else {
            // songFileName written in place: no string made per line.
            data += musicFilesDir;
            data += row->tag;
            data += '/';
            data += row->text;
            data += row->ending;
        }
        data += "\r\n";
    }
    writeFileAtomically(filename, data);
    return true;
}

std::string Form1::playlistLine(const SongRow& row) const {
    std::string path = songFileName(row);
    // No short names here: the "short form" is the path itself, and empty for a file that is gone.
    if (useShortFilenames && !fileExists(path))
        return {};
    return path;
}

} // namespace tunedeck
