// Times the per-file readers over libraries of small files: readTag as the library scan reads it, and the
// frame search and the ID3v2 read that the properties dialog (and, for songs without an ID3v1 tag with
// tags preferred, the scan) do.
// Usage: bench_ReadTagBench [files]   (default 100000; the frame search and ID3v2 read use a tenth)

#include "Mp3Maker.h"
#include "metadata/Bitrate.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string syncsafe(std::uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
            static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

std::string textFrame(const std::string& id, const std::string& text) {
    const std::string data = '\0' + text;
    return id + be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') + data;
}

// An ID3v2.3 tag as taggers write it: text frames, then padding.
std::string id3v2(int i) {
    const std::string frames = textFrame("TIT2", "Title " + std::to_string(i)) + textFrame("TPE1", "Artist") +
                               textFrame("TALB", "Album " + std::to_string(i % 100)) +
                               textFrame("TCON", "(17)") + textFrame("TYER", "1999") +
                               textFrame("TRCK", std::to_string(i % 20 + 1));
    const std::size_t padding = 1024;
    return std::string("ID3\x03\x00\x00", 6) + syncsafe(static_cast<std::uint32_t>(frames.size() + padding)) +
           frames + std::string(padding, '\0');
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

double timed(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, int files, double took) {
    std::printf("%-44s %7d files  %8.3f s  %7.2f us a file\n", what, files, took, took * 1e6 / files);
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int fewer = std::max(1, count / 10);
    std::string pattern = (std::filesystem::temp_directory_path() / "tunedeck-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::filesystem::path dir = pattern;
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
    report("readTag", count, timed([&] {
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
        report(names[k], fewer, timed([&] {
                   for (const std::string& path : kinds[k])
                       right += tunedeck::detectBitrate(path, 112) == expected[k] ? 1 : 0;
               }));
        failures += right != fewer;
    }

    int read = 0;
    report("ID3v2 read", fewer, timed([&] {
               for (const std::string& path : kinds[1]) {
                   tunedeck::Id3v2Tag tag;
                   read += tunedeck::readId3v2(path, tag) && tag.genre == 17 ? 1 : 0;
               }
           }));
    failures += read != fewer;

    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
