// Times the ID3v2 writer and the walk's read of true lengths, each beside the bare work it is held
// against: an edit in place beside a bare write and flush of the same bytes, a rewrite of a 10 MB song
// beside copying it (read, write, flush), and a walk that reads each song's first frame beside today's
// walk with tags preferred.
// Usage: bench_TagWriteBench [songs for the walk]   (default 100000)

#include "BenchSupport.h"
#include "metadata/Bitrate.h"
#include "metadata/FileBytes.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "metadata/Id3v2Writer.h"
#include "util/Fd.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace bench = tunedeck::bench;

// MPEG 1 Layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes each.
std::string frames(int count) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        std::string f(417, '\x55');
        f.replace(0, 4, std::string("\xFF\xFB\x90\x64", 4));
        out += f;
    }
    return out;
}

// A first frame holding a Xing header that counts `count` frames.
std::string xingFrame(int count) {
    std::string f = frames(1);
    f.replace(36, 12, "Xing" + bench::be32(1) + bench::be32(static_cast<std::uint32_t>(count)));
    return f;
}

// An ID3v2.3 tag with a cover of `cover` bytes and `padding` bytes of padding.
std::string tag(int i, std::size_t cover, std::size_t padding) {
    std::string body;
    auto text = [&](const std::string& id, const std::string& value) {
        const std::string data = '\0' + value;
        body += id + bench::be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') + data;
    };
    text("TIT2", "Title " + std::to_string(i));
    text("TPE1", "Artist");
    text("TALB", "Album " + std::to_string(i % 100));
    text("TCON", "Folk");
    text("TRCK", "3/12");
    if (cover > 0) {
        const std::string data = std::string("\0image/jpeg\0\x03\0", 14) + std::string(cover, '\x77');
        body += "APIC" + bench::be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') + data;
    }
    return std::string("ID3\x03\x00\x00", 6) +
           bench::syncsafe(static_cast<std::uint32_t>(body.size() + padding)) + body +
           std::string(padding, '\0');
}

tunedeck::Id3v2Edit titled(const std::string& title) {
    tunedeck::Id3v2Edit e;
    e.title = title;
    return e;
}

// The bare work of a tag edit: the same bytes written over the file's start and flushed.
void bareWrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0)
        std::perror(path.c_str());
    ::close(fd);
}

// The bare work of a rewrite: the file read whole, written to a new one and flushed.
void bareCopy(const std::string& from, const std::string& to) {
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(from)), '\0');
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::perror(from.c_str());
    ::close(in);
    ::unlink(to.c_str()); // a new file, as the rewrite makes one
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0)
        std::perror(to.c_str());
    ::close(fd);
}

// Today's walk with tags preferred, as the scan reads a song: its last 128 bytes, and the ID3v2 tag of a
// song without an ID3v1 tag. With `lengths`, the last 512 bytes instead and the first frame after the tag
// from the same handle. Returns the songs whose length came from their frames (with `lengths`) or whose
// tag was read.
int walk(const std::vector<std::string>& paths, bool lengths) {
    int counted = 0;
    for (const std::string& path : paths) {
        const tunedeck::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!fd.valid())
            continue;
        const long long size = ::lseek(fd.get(), 0, SEEK_END);
        const std::size_t tailSize = lengths ? tunedeck::FileBytes::kTail : 128;
        char tail[tunedeck::FileBytes::kTail];
        if (::pread(fd.get(), tail, tailSize, static_cast<off_t>(size - static_cast<long long>(tailSize))) !=
            static_cast<ssize_t>(tailSize))
            continue;
        tunedeck::TagLevels levels;
        const bool v1 = tunedeck::parseTagLevels(std::string_view(tail + tailSize - 128, 128), levels);
        tunedeck::FileBytes bytes(fd.get(), size,
                                  lengths ? std::string_view(tail, tailSize) : std::string_view());
        if (!v1) {
            tunedeck::Id3v2Tag v2;
            counted += !lengths && tunedeck::readId3v2(bytes, v2) ? 1 : 0;
            if (lengths)
                (void)tunedeck::readId3v2(bytes, v2);
        }
        if (lengths)
            counted += tunedeck::probeAudio(bytes, 128).fromFrames ? 1 : 0;
    }
    return counted;
}

} // namespace

int main(int argc, char** argv) {
    const int songs = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string dir = bench::freshFolder("tunedeck-tagwrite");
    if (dir.empty())
        return 1;
    int failures = 0;
    constexpr int kWidth = 44;

    // 1. An edit that fits the tag's padding, over 200 songs of 1 MB with a cover.
    {
        constexpr int kSongs = 200;
        std::vector<std::string> paths;
        for (int i = 0; i < kSongs; ++i) {
            paths.push_back(dir + "/edit" + std::to_string(i) + ".mp3");
            bench::writeAll(paths.back(), tag(i, 30000, 2048) + xingFrame(2500) + frames(2500));
        }
        // On disk before either is timed, so that neither pays for flushing the files' making.
        ::sync();
        int inPlace = 0;
        const double edits = bench::seconds([&] {
            for (const std::string& path : paths)
                inPlace +=
                    tunedeck::writeId3v2Fields(path, titled("A new title")) == tunedeck::Id3v2Written::InPlace
                        ? 1
                        : 0;
        });
        if (inPlace != kSongs) {
            std::printf("only %d of %d edits were in place\n", inPlace, kSongs);
            ++failures;
        }
        std::vector<std::string> heads;
        for (const std::string& path : paths) {
            const std::string bytes = bench::readAll(path);
            heads.push_back(bytes.substr(0, static_cast<std::size_t>(tunedeck::id3v2Size(bytes))));
        }
        const double bare = bench::seconds([&] {
            for (std::size_t i = 0; i < paths.size(); ++i)
                bareWrite(paths[i], heads[i]);
        });
        bench::row(kWidth, "in-place tag edit (200 songs)", edits, bare, 2.0);
    }

    // 2. An edit that outgrows the tag: the whole 10 MB song rewritten, ten times. Both sides take fresh
    //    memory for the song each time, as a dialog's OK does once, rather than whichever of them happens
    //    to get memory the allocator kept from the turn before.
    {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        const std::string path = dir + "/big.mp3";
        const std::string copy = dir + "/copy.mp3";
        const std::string audio = xingFrame(24000) + frames(24000);
        bench::writeAll(path, tag(0, 60000, 0) + audio);
        ::sync();
        std::vector<double> rewrites, copies;
        for (int run = 0; run < 10; ++run) {
            // Each edit is longer than the padding the last one left.
            const std::string title(static_cast<std::size_t>(tunedeck::kFreshPadding) * 2 * (run + 1), 't');
            tunedeck::Id3v2Written how{};
            rewrites.push_back(
                bench::seconds([&] { how = tunedeck::writeId3v2Fields(path, titled(title)); }));
            if (how != tunedeck::Id3v2Written::Rewritten) {
                std::printf("edit %d was not a rewrite\n", run);
                ++failures;
            }
            copies.push_back(bench::seconds([&] { bareCopy(path, copy); }));
        }
        bench::row(kWidth, "whole-file rewrite of a 10 MB song (median)", bench::median(rewrites),
                   bench::median(copies), 1.5);
        const std::string after = bench::readAll(path);
        if (after.substr(static_cast<std::size_t>(tunedeck::id3v2Size(after))) != audio) {
            std::printf("the rewritten song's audio changed\n");
            ++failures;
        }
    }

    // 3. The walk: songs of 4 MB (sparse) with an ID3v2 tag and no ID3v1 tag, as taggers leave them today;
    //    a tenth carry a cover, which puts the first frame past the first few KiB.
    {
        std::vector<std::string> paths;
        paths.reserve(static_cast<std::size_t>(songs));
        const std::string body = xingFrame(9000) + frames(4);
        for (int i = 0; i < songs; ++i) {
            paths.push_back(dir + "/walk" + std::to_string(i) + ".mp3");
            bench::writeSparseSong(paths.back(), 4 << 20, tag(i, i % 10 == 0 ? 40000 : 0, 1024) + body,
                                   frames(1).substr(0, 128));
        }
        // Warm both the same way, then take the middle of five runs of each, taken in turn.
        (void)walk(paths, false);
        (void)walk(paths, true);
        std::vector<double> today, withLengths;
        int read = 0, counted = 0;
        for (int run = 0; run < 5; ++run) {
            today.push_back(bench::seconds([&] { read = walk(paths, false); }));
            withLengths.push_back(bench::seconds([&] { counted = walk(paths, true); }));
        }
        if (read != songs || counted != songs) {
            std::printf("the walk read %d tags and %d lengths of %d songs\n", read, counted, songs);
            ++failures;
        }
        char what[64];
        std::snprintf(what, sizeof what, "walk with true lengths (%d songs)", songs);
        bench::row(kWidth, what, bench::median(withLengths), bench::median(today), 1.1);
        std::printf("%-*s %9.2f us a song\n", kWidth, "  first-frame read alone, per song",
                    (bench::median(withLengths) - bench::median(today)) * 1e6 / songs);
    }

    std::filesystem::remove_all(dir);
    if (failures != 0)
        std::printf("%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
