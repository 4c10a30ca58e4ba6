#pragma once

// Fixtures for the MP3 reading tests: files made by the real encoder and tagger, what the real decoder
// says of them, and hand-made ID3v2 and frame bytes for what no tool writes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TUNEDECK_TEST_SCRIPTS
#define TUNEDECK_TEST_SCRIPTS "."
#endif

namespace tunedeck::test::mp3 {

// Runs a program with an argument list; its standard output and error together, and its exit status.
inline std::string run(const std::vector<std::string>& args, int& status) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

inline std::string runOk(const std::vector<std::string>& args) {
    int status = -1;
    std::string out = run(args, status);
    EXPECT_EQ(status, 0) << args[0] << ": " << out;
    return out;
}

// A 16-bit PCM WAV file of `seconds` of sound that changes over time, so a VBR encoder varies its
// frames: a gliding tone under noise that swells and fades.
inline void writeWav(const std::string& path, double seconds, int rate, int channels) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (8 * i));
    };
    auto u16 = [&](std::uint16_t v) {
        out += static_cast<char>(v);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataBytes);
    std::uint32_t noise = 12345;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double swell = 0.5 + 0.5 * std::sin(t * 2.1);
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * swell;
            const double tone = 0.3 * std::sin(2 * M_PI * (220 + 300 * t + 40 * c) * t);
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>((tone + n) * 12000)));
        }
    }
    std::ofstream(path, std::ios::binary) << out;
}

// What mpg123 finds decoding the whole file: frames, and their playing time as it counts it, without
// leaving out an encoder's delay and padding (so, frames x samples per frame / sample rate).
struct Decoded {
    long frames = -1;
    double seconds = -1;
    int sampleRate = 0;
};

inline Decoded mpg123(const std::string& path) {
    const std::string out = runOk({"mpg123", "-t", "-v", "--no-gapless", path});
    Decoded d;
    // "MPEG 1.0 L III cbr192 44100 j-s" names the layer and rate; "> 281+000  00:07.34+..." the frames.
    const std::size_t mpeg = out.find("\nMPEG ");
    if (mpeg == std::string::npos)
        return d;
    char version[8] = {}, layer[8] = {}, mode[16] = {};
    if (std::sscanf(out.c_str() + mpeg + 1, "MPEG %7s L %7s %15s %d", version, layer, mode, &d.sampleRate) !=
        4)
        return d;
    for (std::size_t at = out.find("> "); at != std::string::npos; at = out.find("> ", at + 1)) {
        long current = 0, left = 0;
        if (std::sscanf(out.c_str() + at, "> %ld+%ld", &current, &left) == 2 && left == 0)
            d.frames = current;
    }
    const std::string l(layer);
    const bool mpeg1 = std::string(version) == "1.0";
    const int samples = l == "I" ? 384 : (l == "II" || mpeg1) ? 1152 : 576;
    if (d.frames >= 0 && d.sampleRate > 0)
        d.seconds = static_cast<double>(d.frames) * samples / d.sampleRate;
    return d;
}

// Writes an ID3v2 tag with mutagen; `frames` are "ID=value" pairs ("TPE1=Artist"), `encoding` 0..3.
inline void mutagenTag(const std::string& path, int version, int encoding,
                       const std::vector<std::string>& frames) {
    std::vector<std::string> args{"/usr/bin/python3", TUNEDECK_TEST_SCRIPTS "/write-id3v2.py", path,
                                  std::to_string(version), std::to_string(encoding)};
    args.insert(args.end(), frames.begin(), frames.end());
    runOk(args);
}

// --- Hand-made bytes ---------------------------------------------------------------------------------

inline std::string be(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>(v >> (8 * i));
    return out;
}

inline std::string syncsafe(std::uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
            static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// A frame of an ID3v2 tag of `version` (2, 3 or 4); `format` is the second flag byte (2.3, 2.4).
inline std::string frame(int version, const std::string& id, const std::string& data, unsigned format = 0) {
    if (version == 2)
        return id + be(static_cast<std::uint32_t>(data.size()), 3) + data;
    const auto size = static_cast<std::uint32_t>(data.size());
    return id + (version == 3 ? be(size, 4) : syncsafe(size)) + '\0' + static_cast<char>(format) + data;
}

// The tag: header, `body` (frames, and an extended header when flagged) and `padding` zero bytes.
inline std::string tag(int version, unsigned flags, const std::string& body, std::size_t padding = 0) {
    const auto size = static_cast<std::uint32_t>(body.size() + padding);
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
           syncsafe(size) + body + std::string(padding, '\0');
}

// Puts a zero byte after every FF that is followed by a byte of 111xxxxx or a zero, and after a final FF.
inline std::string unsynchronise(const std::string& data) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += data[i];
        if (static_cast<unsigned char>(data[i]) == 0xFF &&
            (i + 1 == data.size() || (static_cast<unsigned char>(data[i + 1]) & 0xE0) == 0xE0 ||
             data[i + 1] == '\0'))
            out += '\0';
    }
    return out;
}

// Text frame data: the encoding byte, then the text already in that encoding.
inline std::string text(int encoding, const std::string& bytes) {
    return static_cast<char>(encoding) + bytes;
}

// UTF-16 bytes of an ASCII-or-Latin-1 text given as code points.
inline std::string utf16(const std::u16string& s, bool bigEndian, bool bom) {
    std::string out;
    if (bom)
        out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : s) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// `count` frames of the header `h` whose bodies are zero, each `length` bytes long. A header given as a
// literal ending in a zero byte loses it, so a short one is filled up with zeros.
inline std::string frames(std::string h, std::size_t length, int count) {
    h.resize(4, '\0');
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string f(length, '\0');
        f.replace(0, 4, h);
        out += f;
    }
    return out;
}

} // namespace tunedeck::test::mp3
