#pragma once

// What the benchmark programs share: timing, the folder they work in, whole-file reads and writes, the bare
// loops a load or a save is held against, and song files made without writing their silence.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tunedeck::bench {

// Wall-clock seconds one run of `work` takes.
inline double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One figure beside the bare loop it is held against, with the goal for their ratio; `width` lines up the
// names of one program's rows.
inline void row(int width, const char* what, double t, double bare, double limit) {
    const double ratio = t / bare;
    std::printf("%-*s %9.1f ms  bare %8.1f ms  ratio %5.2f  (goal <= %.1f) %s\n", width, what, t * 1000,
                bare * 1000, ratio, limit, ratio <= limit ? "ok" : "OVER");
}

// The resident memory of this process in KiB, -1 where /proc does not say.
inline long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A new empty folder named `name` and six random letters under the temporary folder; "" when none can be
// made.
inline std::string freshFolder(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    std::string pattern = (ec ? std::filesystem::path("/tmp") : tmp).string() + "/" + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What loading a playlist must do at the least: read its lines and open each song a line names once, a
// relative line from the playlist's `folder`, and read what its length is told by: its first bytes (the
// tag before the audio and the first frame) and its last (the tags after it). Returns how many opened.
inline int bareLoad(const std::string& playlist, const std::string& folder) {
    std::ifstream in(playlist, std::ios::binary);
    const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int opened = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const char* path = line.c_str();
        if (line.rfind("file://", 0) == 0)
            path += 7;
        const int fd = ::openat(dirfd, path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            ::fstat(fd, &st);
            char head[4096];
            char tail[512];
            const long long size = st.st_size;
            if (::pread(fd, head, sizeof head, 0) < 0 ||
                ::pread(fd, tail, sizeof tail, std::max(0LL, size - static_cast<long long>(sizeof tail))) < 0)
                std::perror(path);
            ::close(fd);
            ++opened;
        }
    }
    ::close(dirfd);
    return opened;
}

// The floors a save is held against, each the best of the turns taken: the bytes written over the old file
// and synced, and the same the safe way (a new file, synced, renamed over the old one). Disk flushes vary
// from one to the next, so a program takes a turn of each between its own saves.
struct BareSaves {
    double straight = 1e9;
    double renamed = 1e9;

    void turn(const std::string& path, const std::string& temp, const std::string& bytes) {
        straight = std::min(straight, seconds([&] { write(path, bytes, O_TRUNC); }));
        renamed = std::min(renamed, seconds([&] {
                               write(temp, bytes, O_EXCL);
                               ::rename(temp.c_str(), path.c_str());
                           }));
    }

private:
    static void write(const std::string& path, const std::string& bytes, int flags) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0)
            std::perror("bare save");
        ::close(fd);
    }
};

// A song file of `size` bytes: `head` at its start, the 128 bytes of `tail` at its end and a hole between.
// A file that cannot be written ends the program.
inline void writeSparseSong(const std::string& path, long long size, const std::string& head,
                            const std::string& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::pwrite(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
        ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - 128)) != 128) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

inline std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string syncsafe(std::uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
            static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// An ID3v2.3 tag as taggers write it: one text frame for each (frame id, text), then 1,024 bytes of
// padding.
inline std::string id3v2Tag(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string frames;
    for (const auto& [id, text] : texts) {
        const std::string data = '\0' + text;
        frames += id + be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') + data;
    }
    const std::size_t padding = 1024;
    return std::string("ID3\x03\x00\x00", 6) + syncsafe(static_cast<std::uint32_t>(frames.size() + padding)) +
           frames + std::string(padding, '\0');
}

// What a walk does at the least: each folder listed from its handle, each song opened relative to it and,
// with `tags`, its last 128 bytes read; with `newer`, a song without an ID3v1 tag is read once more at its
// start. Returns the songs found (with `tags`, those with a tag).
inline int bareWalk(const std::string& path, bool tags, bool newer = false) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = ::fdopendir(fd);
    std::vector<std::string> folders;
    int found = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        if (e->d_type == DT_DIR) {
            folders.emplace_back(e->d_name);
            continue;
        }
        const std::size_t len = std::strlen(e->d_name);
        if (len < 4 || std::strcmp(e->d_name + len - 4, ".mp3") != 0)
            continue;
        const int song = ::openat(fd, e->d_name, O_RDONLY | O_CLOEXEC);
        if (song < 0)
            continue;
        struct stat st {};
        ::fstat(song, &st);
        if (tags) {
            char block[128];
            if (::pread(song, block, 128, st.st_size - 128) == 128 && block[0] == 'T') {
                ++found;
            } else if (newer) {
                char start[4096];
                if (::pread(song, start, sizeof start, 0) > 10 && start[0] == 'I')
                    ++found;
            }
        } else {
            ++found;
        }
        ::close(song);
    }
    ::closedir(dir);
    for (const std::string& f : folders)
        found += bareWalk(path + "/" + f, tags, newer);
    return found;
}

// The middle of a set of timings (the mean of the two middle ones for an even count; 0 for none).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace tunedeck::bench
