// Times the per-file readers over libraries of small files: readTag as the library scan reads it, and the
// frame search and the ID3v2 read that the properties dialog (and, for songs without an ID3v1 tag with
// tags preferred, the scan) do.
// Usage: bench_ReadTagBench [files]   (default 100000; the frame search and ID3v2 read use a tenth)

#include "BenchSupport.h"
#include "Mp3Maker.h"
#include "metadata/Bitrate.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tunedeck::bench::be32;

std::string id3v2(int i) {
    return tunedeck::bench::id3v2Tag({{"TIT2", "Title " + std::to_string(i)},
                                      {"TPE1", "Artist"},
                                      {"TALB", "Album " + std::to_string(i % 100)},
                                      {"TCON", "(17)"},
                                      {"TYER", "1999"},
                                      {"TRCK", std::to_string(i % 20 + 1)}});
}

std::string frames(const std::string& header, std::size_t length, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        std::string f(length, '\0');
        f.replace(0, 4, header);
        out += f;
    }
    return out;
}

// A first frame with a Xing header counting `count` frames.
std::string xingFrame(int count) {
    std::string f = frames(std::string("\xFF\xFB\x90\x64", 4), 417, 1);
    f.replace(36, 12, "Xing" + be32(1) + be32(static_cast<std::uint32_t>(count)));
    return f;
}

void report(const char* what, int files, double took) {
    std::printf("%-44s %7d files  %8.3f s  %7.2f us a file\n", what, files, took, took * 1e6 / files);
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int fewer = std::max(1, count / 10);
    const std::filesystem::path dir = tunedeck::bench::freshFolder("tunedeck-bench");
    if (dir.empty())
        return 1;
    int failures = 0;

    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const tunedeck::sample::Mp3Tag tag{
            "Title " + std::to_string(i), "Artist", "Album", "1999", "", i % 256, 17};
        paths.push_back((dir / ("song" + std::to_string(i) + ".mp3")).string());
        if (!tunedeck::sample::writeSilentMp3(paths.back(), 417, &tag))
            return 1;
    }
    int tagged = 0;
    report("readTag", count, tunedeck::bench::seconds([&] {
               for (const std::string& path : paths) {
                   tunedeck::TagInfo tag;
                   tagged += tunedeck::readTag(path, tag) ? 1 : 0;
               }
           }));
    failures += tagged != count;

    // Three kinds of file for the frame search: a frame at the first byte, an ID3v2 tag first, and a VBR
    // file whose first frame holds a Xing header.
    const std::string cbr = frames(std::string("\xFF\xFB\x90\x00", 4), 417, 8);
    const std::string vbr = xingFrame(8) + frames(std::string("\xFF\xFB\x90\x00", 4), 417, 6) +
                            frames(std::string("\xFF\xFB\xD0\x00", 4), 835, 2);
    std::vector<std::string> kinds[3];
    for (int i = 0; i < fewer; ++i) {
        const std::string contents[3] = {cbr, id3v2(i) + cbr, id3v2(i) + vbr};
        for (int k = 0; k < 3; ++k) {
            kinds[k].push_back(
                (dir / ("kind" + std::to_string(k) + "-" + std::to_string(i) + ".mp3")).string());
            std::ofstream(kinds[k].back(), std::ios::binary) << contents[k];
        }
    }
    const char* names[3] = {"frame search, frame at the first byte", "frame search, after an ID3v2 tag",
                            "frame search, after ID3v2, Xing header"};
    const int expected[3] = {128, 128, 160};
    for (int k = 0; k < 3; ++k) {
        int right = 0;
        report(names[k], fewer, tunedeck::bench::seconds([&] {
                   for (const std::string& path : kinds[k])
                       right += tunedeck::detectBitrate(path, 112) == expected[k] ? 1 : 0;
               }));
        failures += right != fewer;
    }

    int read = 0;
    report("ID3v2 read", fewer, tunedeck::bench::seconds([&] {
               for (const std::string& path : kinds[1]) {
                   tunedeck::Id3v2Tag tag;
                   read += tunedeck::readId3v2(path, tag) && tag.genre == 17 ? 1 : 0;
               }
           }));
    failures += read != fewer;

    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
