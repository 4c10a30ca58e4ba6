#include "metadata/Bitrate.h"

#include "metadata/FileBytes.h"
#include "metadata/Id3v2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace tunedeck {

namespace {

// How far past the ID3v2 tag the first frame is looked for.
constexpr std::size_t kSearch = 64 * 1024;
constexpr long long kId3v1Size = 128;
// Above the highest bitrate of any layer, with room for a stream of odd frames.
constexpr double kMaxAverage = 1000;

enum Version { kMpeg25 = 0, kMpeg2 = 2, kMpeg1 = 3 };

// Kilobits per second by bitrate index (1..14).
constexpr int kRatesV1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
};
constexpr int kRatesV2[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layers II and III
};
constexpr int kSampleRatesV1[3] = {44100, 48000, 32000};

struct Frame {
    int version = 0; // a Version
    int layer = 0;   // 1..3
    bool crc = false;
    int bitrate = 0; // kbit/s
    int sampleRate = 0;
    bool mono = false;
    int length = 0; // bytes, header included
    int samples = 0;
};

// Decodes the four header bytes at `p`; false for anything that is no frame header (free format
// included, which has no length to check the next header by).
bool parseHeader(const unsigned char* p, Frame& f) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int rateIndex = p[2] >> 4;
    const int srIndex = (p[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3 ||
        (p[3] & 3) == 2)
        return false;
    f.version = version;
    f.layer = 4 - layerBits;
    f.crc = (p[1] & 1) == 0;
    const bool padding = (p[2] & 2) != 0;
    f.mono = (p[3] >> 6) == 3;
    if (version == kMpeg1) {
        f.bitrate = kRatesV1[f.layer - 1][rateIndex];
        f.sampleRate = kSampleRatesV1[srIndex];
    } else {
        f.bitrate = kRatesV2[f.layer == 1 ? 0 : 1][rateIndex];
        f.sampleRate = kSampleRatesV1[srIndex] / (version == kMpeg2 ? 2 : 4);
    }
    const long long bits = static_cast<long long>(f.bitrate) * 1000;
    if (f.layer == 1) {
        f.samples = 384;
        f.length = static_cast<int>((12 * bits / f.sampleRate + (padding ? 1 : 0)) * 4);
    } else if (f.layer == 2 || version == kMpeg1) {
        f.samples = 1152;
        f.length = static_cast<int>(144 * bits / f.sampleRate + (padding ? 1 : 0));
    } else {
        f.samples = 576;
        f.length = static_cast<int>(72 * bits / f.sampleRate + (padding ? 1 : 0));
    }
    return f.length > 4;
}

// A following header belongs to the same stream when it keeps version, layer and sample rate.
bool sameStream(const Frame& a, const Frame& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

std::uint32_t be32(std::string_view s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// The frame count a Xing/Info or VBRI header in the first frame gives, or 0.
std::uint32_t vbrFrames(const Frame& f, std::string_view frame) {
    if (f.layer == 3) {
        // Xing sits after the side information, whose size depends on version and channels.
        std::size_t at = 4 + (f.crc ? 2 : 0);
        at += f.version == kMpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
        if (frame.size() >= at + 12) {
            const std::string_view id = frame.substr(at, 4);
            if ((id == "Xing" || id == "Info") && (be32(frame, at + 4) & 1) != 0)
                return be32(frame, at + 8);
        }
    }
    // VBRI: a fixed place, 32 bytes past the header.
    constexpr std::size_t kVbri = 36;
    if (frame.size() >= kVbri + 18 && frame.substr(kVbri, 4) == "VBRI")
        return be32(frame, kVbri + 14);
    return 0;
}

// Finds the first frame in [from, end); its offset, or -1.
long long findFrame(FileBytes& file, long long from, long long end, Frame& found) {
    const std::string_view window = file.at(from, kSearch + 4);
    const std::string copy(window); // the next-header check may read elsewhere in the file
    const auto* bytes = reinterpret_cast<const unsigned char*>(copy.data());
    const std::size_t limit = std::min<std::size_t>(copy.size(), kSearch);
    for (std::size_t i = 0; i < limit && from + static_cast<long long>(i) + 4 <= end; ++i) {
        if (bytes[i] != 0xFF || !parseHeader(bytes + i, found))
            continue;
        const long long at = from + static_cast<long long>(i);
        const long long next = at + found.length;
        if (next == end)
            return at;
        if (next + 4 > end)
            continue;
        unsigned char head[4];
        const std::size_t inWindow = static_cast<std::size_t>(next - from);
        if (inWindow + 4 <= copy.size()) {
            for (int k = 0; k < 4; ++k)
                head[k] = bytes[inWindow + static_cast<std::size_t>(k)];
        } else if (!file.copy(next, reinterpret_cast<char*>(head), 4)) {
            continue;
        }
        Frame following;
        if (parseHeader(head, following) && sameStream(found, following))
            return at;
    }
    return -1;
}

} // namespace

AudioInfo detectAudio(const std::string& filename, int defaultBitrate) {
    FileBytes file(filename);
    const long long size = file.size();
    const std::string head(file.at(0, 10));

    // The audio lies between the tags: ID3v2 tags at the start (more than one where a tagger stacked
    // them) and an ID3v1 tag at the end.
    long long start = 0;
    for (int tags = 0; tags < 8 && start < size; ++tags) {
        const long long tagSize = id3v2Size(file.at(start, 10));
        if (tagSize == 0)
            break;
        start += tagSize;
    }
    long long end = size;
    if (size >= kId3v1Size) {
        char marker[3];
        if (file.copy(size - kId3v1Size, marker, 3) && (marker[0] | 0x20) == 't' &&
            (marker[1] | 0x20) == 'a' && (marker[2] | 0x20) == 'g')
            end -= kId3v1Size;
    }

    AudioInfo info;
    Frame frame;
    const long long at = start < end ? findFrame(file, start, end, frame) : -1;
    if (at >= 0) {
        info.fromFrames = true;
        const std::string first(file.at(at, static_cast<std::size_t>(frame.length)));
        if (const std::uint32_t frames = vbrFrames(frame, first); frames > 0) {
            const double seconds = static_cast<double>(frames) * frame.samples / frame.sampleRate;
            // The header frame carries no sound: the average is over the frames it counts.
            const long long audio = std::max(0LL, end - at - frame.length);
            const double average = static_cast<double>(audio) * 8 / 1000 / seconds;
            // A count that makes no bitrate a stream can have is no count.
            if (average >= 0.5 && average <= kMaxAverage) {
                info.seconds = seconds;
                info.bitrate = static_cast<int>(std::lround(average));
                return info;
            }
        }
        info.bitrate = frame.bitrate;
        info.seconds = static_cast<double>(end - at) * 8 / 1000 / frame.bitrate;
        return info;
    }

    // No frame: the two headers recognised at the file's first byte, or the default.
    info.bitrate = defaultBitrate;
    if (head.size() >= 3 && static_cast<unsigned char>(head[1]) == 0xFB) {
        if (static_cast<unsigned char>(head[2]) == 0x80)
            info.bitrate = 112;
        else if (static_cast<unsigned char>(head[2]) == 0x90)
            info.bitrate = 128;
    }
    if (info.bitrate > 0)
        info.seconds = static_cast<double>(size) * 8 / 1000 / info.bitrate;
    return info;
}

int detectBitrate(const std::string& filename, int defaultBitrate) {
    return detectAudio(filename, defaultBitrate).bitrate;
}

} // namespace tunedeck
