#pragma once

// Song files with ID3v2 tags made by the real encoder and tagger, and what mutagen reads of them: shared by
// the tests of the tag writer and of the properties dialog that drives it.

#include "Mp3Tools.h"
#include "TempDir.h"
#include "metadata/Id3v2.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tunedeck::test::id3v2files {

namespace mp3 = tunedeck::test::mp3;

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A short song from lame, made once: what follows the tag in every case.
inline const std::string& lameAudio() {
    static const std::string audio = [] {
        test::TempDir dir;
        mp3::writeWav(dir.file("in.wav"), 1.5, 44100, 1);
        mp3::runOk(
            {"lame", "--quiet", "--nohist", "-b", "64", "-m", "m", dir.file("in.wav"), dir.file("o.mp3")});
        return slurp(dir.file("o.mp3"));
    }();
    return audio;
}

inline void mutagenMake(const std::string& path, int version, int encoding, int padding,
                        const std::vector<std::string>& frames) {
    std::vector<std::string> args{"/usr/bin/python3",
                                  TUNEDECK_TEST_SCRIPTS "/id3v2-tags.py",
                                  "make",
                                  path,
                                  std::to_string(version),
                                  std::to_string(encoding),
                                  std::to_string(padding)};
    args.insert(args.end(), frames.begin(), frames.end());
    mp3::runOk(args);
}

// "song.mp3" in `dir`: lame's audio behind an ID3v2 tag made by mutagen; its path.
inline std::string taggedSong(const test::TempDir& dir, int version, int encoding, int padding,
                              const std::vector<std::string>& frames) {
    const std::string path = dir.file("song.mp3");
    spit(path, lameAudio());
    mutagenMake(path, version, encoding, padding, frames);
    return path;
}

// What mutagen reads, a line a frame ("TIT2=Title"), after a first line with the version.
inline std::vector<std::string> mutagenDump(const std::string& path) {
    std::istringstream in(
        mp3::runOk({"/usr/bin/python3", TUNEDECK_TEST_SCRIPTS "/id3v2-tags.py", "dump", path}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The frames of a tag that is not unsynchronised, each with its header, as the file holds them.
inline std::vector<std::pair<std::string, std::string>> rawFrames(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> out;
    const long long whole = id3v2Size(file);
    if (whole == 0 || file[3] < 3)
        return out;
    const int version = file[3];
    std::size_t pos = 10;
    if (static_cast<unsigned char>(file[5]) & 0x40) {
        const auto b = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(file[i]));
        };
        pos += version == 3 ? (b(10) << 24 | b(11) << 16 | b(12) << 8 | b(13)) + 4
                            : (b(10) << 21 | b(11) << 14 | b(12) << 7 | b(13));
    }
    const std::size_t end = static_cast<std::size_t>(whole) - ((version == 4 && (file[5] & 0x10)) ? 10 : 0);
    while (pos + 10 <= end && file[pos] >= 'A' && file[pos] <= 'Z') {
        const auto b = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(file[pos + i]));
        };
        const std::size_t size = version == 3 ? (b(4) << 24 | b(5) << 16 | b(6) << 8 | b(7))
                                              : (b(4) << 21 | b(5) << 14 | b(6) << 7 | b(7));
        out.emplace_back(file.substr(pos, 4), file.substr(pos, 10 + size));
        pos += 10 + size;
    }
    return out;
}

} // namespace tunedeck::test::id3v2files
