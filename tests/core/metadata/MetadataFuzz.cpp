// The MP3 readers fed cut-off and mangled copies of real files, built with the address and undefined
// behaviour sanitizers: any out-of-bounds read, overflow or crash ends the run. The loop is bounded by a
// count of cases from a fixed seed, so every run tries the same files.

#include "Mp3Tools.h"
#include "TempDir.h"
#include "metadata/Bitrate.h"
#include "metadata/Cp1252.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "metadata/Id3v2Writer.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>
#include <random>

using namespace tunedeck;
namespace mp3 = tunedeck::test::mp3;

namespace {

constexpr int kMutationsPerSeed = 400;

// Real files to start from: lame's CBR, VBR and MPEG 2 output, tags by mutagen and by hand.
std::vector<std::string> seeds(const test::TempDir& dir) {
    const std::string wav = dir.file("in.wav");
    mp3::writeWav(wav, 1.5, 44100, 2);
    const std::vector<std::vector<std::string>> encodings{{"-b", "128"},
                                                          {"-V", "2"},
                                                          {"-b", "32", "--resample", "22.05", "-t"},
                                                          {"-V", "6", "--resample", "11.025"}};
    std::vector<std::string> out;
    int n = 0;
    for (const auto& options : encodings) {
        const std::string path = dir.file("seed" + std::to_string(n++) + ".mp3");
        std::vector<std::string> args{"lame", "--quiet", "--nohist"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(wav);
        args.push_back(path);
        mp3::runOk(args);
        out.push_back(test::readFile(path));
    }
    const std::string tagged = dir.file("tagged.mp3");
    test::writeFile(tagged, out[0]);
    mp3::mutagenTag(tagged, 3, 1, {"TPE1=Bj\u00F6rk", "TALB=Homogenic", "TCON=(17)", "COMM=x", "TRCK=3/10"});
    out.push_back(test::readFile(tagged));
    mp3::mutagenTag(tagged, 4, 3, {"TPE1=\u5742\u672C", "TALB=Live", "TCON=Electronic", "TDRC=1999"});
    out.push_back(test::readFile(tagged) + "TAG" + std::string(125, '\xC3'));
    out.push_back(mp3::tag(2, 0x80,
                           mp3::unsynchronise(
                               mp3::frame(2, "TP1", mp3::text(1, mp3::utf16(u"\u00FF\u00FF", false, true))) +
                               mp3::frame(2, "TCO", mp3::text(0, "(8)Jazz")))) +
                  out[1]);
    out.push_back(mp3::tag(4, 0x50,
                           mp3::syncsafe(6) + std::string("\x01\x00", 2) +
                               mp3::frame(4, "TPE1", "\x07" + mp3::syncsafe(4) + mp3::text(3, "abc"), 0x43)) +
                  std::string("3DI\x04\x00\x10\x00\x00\x00\x00", 10) + out[2]);
    // Tags at the end that are not audio: APEv2 with its header, then Lyrics3 v2, then ID3v1.
    const std::string ape = std::string("APETAGEX") + std::string("\xD0\x07\0\0", 4) +
                            std::string("\x20\0\0\0", 4) + std::string(4, '\0') +
                            std::string("\0\0\0\xA0", 4) + std::string(8, '\0');
    const std::string apeFooter = ape.substr(0, 20) + std::string("\0\0\0\x80", 4) + std::string(8, '\0');
    out.push_back(out[1] + ape + apeFooter + "LYRICSBEGININD00002" + "11" + "000030LYRICS200" + "TAG" +
                  std::string(125, ' '));
    return out;
}

// Everything the readers make of a file; only a crash or a sanitizer's report counts against them.
void readAll(const std::string& path, const std::string& bytes) {
    try {
        (void)detectAudio(path, 112);
    } catch (const AppError&) {
    }
    try {
        (void)measureAudio(path, 112);
    } catch (const AppError&) {
    }
    {
        Id3v2Edit edit;
        edit.title = "\u00E9\u2603";
        edit.year = "2016";
        edit.comment = "c";
        edit.track = 4;
        (void)rebuildId3v2(bytes, edit);
    }
    try {
        Id3v2Tag v2;
        (void)readId3v2(path, v2);
    } catch (const AppError&) {
    }
    try {
        TagInfo tag;
        (void)readTag(path, tag);
    } catch (const AppError&) {
    }
    (void)id3v2Size(bytes);
    (void)legacyTextToUtf8(std::string_view(bytes).substr(0, 64), true);
    (void)utf16ToUtf8(std::string_view(bytes).substr(0, 64),
                      bytes.size() % 2 == 0 ? ByteOrder::BigEndian : ByteOrder::LittleEndian);
    int number = 0;
    std::string name;
    parseGenre(std::string_view(bytes).substr(0, 16), number, name);
}

// Cut-off copies at every length near the start and at spaced lengths after, and copies with bytes
// changed, runs of FF put in, or a chunk of the start repeated.
TEST(MetadataFuzz, BrokenFilesNeverCrash) {
    test::TempDir dir;
    const std::string path = dir.file("case.mp3");
    std::mt19937 random(20240611);
    for (const std::string& seed : seeds(dir)) {
        for (std::size_t length = 0; length < seed.size(); length += length < 128 ? 1 : length / 8) {
            const std::string cut = seed.substr(0, length);
            test::writeFile(path, cut);
            readAll(path, cut);
        }
        for (int i = 0; i < kMutationsPerSeed; ++i) {
            std::string bytes = seed;
            // Most of what a reader looks at lies in the first few KiB and the last 128 bytes.
            auto position = [&] {
                const std::size_t head = std::min<std::size_t>(bytes.size(), 4096);
                return random() % 4 == 0 ? random() % bytes.size()
                       : random() % 3 == 0
                           ? bytes.size() - 1 - random() % std::min<std::size_t>(bytes.size(), 128)
                           : random() % head;
            };
            switch (random() % 4) {
            case 0:
                for (int k = 0, n = 1 + static_cast<int>(random() % 8); k < n; ++k)
                    bytes[position()] = static_cast<char>(random());
                break;
            case 1:
                bytes.insert(position(), std::string(1 + random() % 3000, '\xFF'));
                break;
            case 2: {
                const std::size_t at = position();
                bytes.insert(at, bytes.substr(0, 1 + random() % 200));
                break;
            }
            default:
                // A size field of a tag or frame set to something extreme.
                for (const char b : {'\x7F', '\xFF', '\x00', '\x80'})
                    bytes[position()] = random() % 2 ? b : bytes[position()];
                break;
            }
            test::writeFile(path, bytes);
            readAll(path, bytes);
        }
    }
}

} // namespace
