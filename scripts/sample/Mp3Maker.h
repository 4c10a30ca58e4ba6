#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tunedeck::sample {

// The fields of an ID3v1.1 tag to put at a made file's end. Texts are written as bytes, cut or padded
// with zero bytes to their widths.
struct Mp3Tag {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    int track = 0; // 0: a plain ID3v1 comment of 30 bytes
    int genre = 255;
};

// Makes a file of `audioBytes` that players take as silence: MPEG-1 Layer III frames at 128 kbit/s,
// 44.1 kHz, without CRC (FF FB 90 00), whose bodies are zero bytes. With a tag, 128 more bytes follow.
// Returns false when the file cannot be written.
bool writeSilentMp3(const std::string& path, std::size_t audioBytes, const Mp3Tag* tag = nullptr);

// The 128-byte block of an ID3v1 tag.
std::string id3v1Block(const Mp3Tag& tag);

} // namespace tunedeck::sample
