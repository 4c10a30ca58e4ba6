/*
 * Builds small MP3 files by repeating one frame, with an optional tag block after the audio.
 * writeSilentMp3 streams the frame until the byte count is used up, then appends what id3v1Block
 * lays out through putField.
 */
#include "Mp3Maker.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace tunedeck::sample {

namespace {

// Longer text is cut at width bytes; shorter text leaves the block's zeros as padding. The caller
// must keep offset + width inside the block.
void putField(std::string& block, std::size_t offset, std::size_t width, const std::string& text) {
    std::copy_n(text.begin(), std::min(width, text.size()), block.begin() + static_cast<long>(offset));
}

} // namespace

std::string id3v1Block(const Mp3Tag& tag) {
    std::string block(128, '\0');
    putField(block, 0, 3, "TAG");
    putField(block, 3, 30, tag.title);
    putField(block, 33, 30, tag.artist);
    putField(block, 63, 30, tag.album);
    putField(block, 93, 4, tag.year);
    // With a track the comment ends at byte 124, so byte 125 stays zero and marks byte 126 as the
    // track number.
    if (tag.track > 0) {
        putField(block, 97, 28, tag.comment);
        block[126] = static_cast<char>(tag.track);
    } else {
        putField(block, 97, 30, tag.comment);
    }
    block[127] = static_cast<char>(tag.genre);
    return block;
}

bool writeSilentMp3(const std::string& path, std::size_t audioBytes, const Mp3Tag* tag) {
    // 417 bytes a frame at 128 kbit/s and 44.1 kHz without padding.
    constexpr std::size_t frameBytes = 417;
    std::vector<char> frame(frameBytes, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0x00);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::size_t left = audioBytes;
    while (left > 0) {
        // The last frame may be partial: 1044 bytes are written as 417, 417 and 210.
        const std::size_t n = std::min(left, frameBytes);
        out.write(frame.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    if (tag) {
        const std::string block = id3v1Block(*tag);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // Flushing first lets a failed buffered write show in the returned state.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace tunedeck::sample
