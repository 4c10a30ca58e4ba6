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
    bool padding = false;
    int length = 0; // bytes, header included
    int samples = 0;
};

// Bytes a frame takes for each bit of bitrate per sample (Layer I counts in slots of four bytes).
long long lengthFactor(int layer, int version) {
    return layer == 1 ? 12 : (layer == 2 || version == kMpeg1) ? 144 : 72;
}

// Decodes the four header bytes at `p`; false for anything that is no frame header. A free-format
// header (bitrate index 0) is one only with `freeFormat`, and then has bitrate and length 0: its length
// is found from the spacing of the frames.
bool parseHeader(const unsigned char* p, Frame& f, bool freeFormat = false) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int rateIndex = p[2] >> 4;
    const int srIndex = (p[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || (rateIndex == 0 && !freeFormat) || rateIndex == 15 ||
        srIndex == 3 || (p[3] & 3) == 2)
        return false;
    f.version = version;
    f.layer = 4 - layerBits;
    f.crc = (p[1] & 1) == 0;
    f.padding = (p[2] & 2) != 0;
    f.mono = (p[3] >> 6) == 3;
    if (version == kMpeg1) {
        f.bitrate = kRatesV1[f.layer - 1][rateIndex];
        f.sampleRate = kSampleRatesV1[srIndex];
    } else {
        f.bitrate = kRatesV2[f.layer == 1 ? 0 : 1][rateIndex];
        f.sampleRate = kSampleRatesV1[srIndex] / (version == kMpeg2 ? 2 : 4);
    }
    f.samples = f.layer == 1 ? 384 : (f.layer == 2 || version == kMpeg1) ? 1152 : 576;
    if (rateIndex == 0) {
        f.length = 0;
        return true;
    }
    const long long bits = static_cast<long long>(f.bitrate) * 1000;
    const long long slots = lengthFactor(f.layer, version) * bits / f.sampleRate + (f.padding ? 1 : 0);
    f.length = static_cast<int>(f.layer == 1 ? slots * 4 : slots);
    return f.length > 4;
}

// The bytes a frame's padding bit adds.
int padBytes(const Frame& f) {
    return f.padding ? (f.layer == 1 ? 4 : 1) : 0;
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

// What a Xing/Info or VBRI header in the first frame says of the stream: its frames (0 when it gives no
// count), bytes (0 when it gives none) and table of contents.
struct VbrHeader {
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;
    bool present = false; // the frame is the header's, not sound
    // Where each hundredth of the playing time starts, in 256ths of the bytes; empty when not given.
    std::string_view toc;
};

VbrHeader vbrHeader(const Frame& f, std::string_view frame) {
    VbrHeader h;
    if (f.layer == 3) {
        // Xing sits after the side information, whose size depends on version and channels. With a
        // checksum it is 2 bytes on, though lame writes it where it would be without one.
        const std::size_t side = f.version == kMpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
        for (const std::size_t at : {4 + side + (f.crc ? 2 : 0), 4 + side}) {
            if (frame.size() < at + 8)
                continue;
            const std::string_view id = frame.substr(at, 4);
            if (id != "Xing" && id != "Info")
                continue;
            h.present = true;
            const std::uint32_t flags = be32(frame, at + 4);
            std::size_t field = at + 8;
            if ((flags & 1) != 0 && frame.size() >= field + 4) {
                h.frames = be32(frame, field);
                field += 4;
            }
            if ((flags & 2) != 0 && frame.size() >= field + 4) {
                h.bytes = be32(frame, field);
                field += 4;
            }
            if ((flags & 4) != 0 && frame.size() >= field + 100)
                h.toc = frame.substr(field, 100);
            return h;
        }
    }
    // VBRI: a fixed place, 32 bytes past the header.
    constexpr std::size_t kVbri = 36;
    if (frame.size() >= kVbri + 18 && frame.substr(kVbri, 4) == "VBRI") {
        h.present = true;
        h.bytes = be32(frame, kVbri + 10);
        h.frames = be32(frame, kVbri + 14);
    }
    return h;
}

// The share of the playing time that the first `share` of the stream's bytes hold, by the table of
// contents: a VBR stream's bytes do not run evenly with time. Without a usable table, `share` itself.
double timeShare(std::string_view toc, double share) {
    if (toc.size() != 100)
        return share;
    const double target = share * 256;
    double before = 0;
    for (int i = 0; i <= 100; ++i) {
        const double here = i < 100 ? static_cast<unsigned char>(toc[static_cast<std::size_t>(i)]) : 256;
        if (here < before)
            return share; // not rising: no table a decoder could use
        if (here > target) {
            const double within = here > before ? (target - before) / (here - before) : 0;
            return std::clamp((i - 1 + within) / 100, 0.0, 1.0);
        }
        before = here;
    }
    return share;
}

// Whether the four bytes at `p` start a frame of the stream `first` begins, free format included.
bool follows(const unsigned char* p, const Frame& first, Frame& next) {
    return parseHeader(p, next, first.length == 0 || first.bitrate == 0) && sameStream(first, next) &&
           (next.bitrate == 0) == (first.bitrate == 0);
}

// Finds the first frame in [from + skip, from + limit) of a window of `size` bytes at `from`; its offset,
// or -1. A header counts where the next two follow it at their frames' lengths with the same stream (or
// the audio ends on the way): junk, a cover or a broken download holds bytes that pass for
// one header often, and for a header and the next one now and then.
long long findFrameIn(FileBytes& file, long long from, long long end, std::size_t size, std::size_t skip,
                      Frame& found) {
    // The next-header check reads past the window with `copy`, which leaves the buffer as it is.
    const std::string_view window = file.at(from, size + 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(window.data());
    const std::size_t limit = std::min<std::size_t>(window.size(), size);
    auto headerAt = [&](long long pos, Frame& f) {
        unsigned char head[4];
        const auto inWindow = static_cast<std::size_t>(pos - from);
        if (inWindow + 4 <= window.size()) {
            for (std::size_t k = 0; k < 4; ++k)
                head[k] = bytes[inWindow + k];
        } else if (!file.copy(pos, reinterpret_cast<char*>(head), 4)) {
            return false;
        }
        return parseHeader(head, f);
    };
    for (std::size_t i = skip; i < limit && from + static_cast<long long>(i) + 4 <= end; ++i) {
        if (bytes[i] != 0xFF || !parseHeader(bytes + i, found))
            continue;
        const long long at = from + static_cast<long long>(i);
        long long next = at + found.length;
        if (next + 4 > end && next != end)
            continue;
        bool confirmed = true;
        Frame before = found;
        for (int k = 0; k < 2 && confirmed && next + 4 <= end; ++k) {
            Frame following;
            confirmed = headerAt(next, following) && sameStream(found, following);
            // An encoder (shine at 32 kHz) flags frames as padded that it does not pad.
            if (!confirmed && before.padding && before.bitrate != 0) {
                next -= padBytes(before);
                confirmed = headerAt(next, following) && sameStream(found, following);
            }
            next += following.length;
            before = following;
        }
        if (confirmed)
            return at;
    }
    return -1;
}

// Finds the first frame in [from, end), within 64 KiB of `from`; its offset, or -1. The first few KiB
// are looked through first, since the walk reads no more than that for the usual song.
long long findFrame(FileBytes& file, long long from, long long end, Frame& found) {
    // What the buffer holds already (the rest of the chunk an ID3v2 read took) costs no read at all.
    std::size_t done = 0;
    if (const std::size_t held = file.held(from).size(); held > 4) {
        const long long there = findFrameIn(file, from, end, held - 4, 0, found);
        if (there >= 0 || end - from <= static_cast<long long>(held - 4))
            return there;
        done = held - 4;
    }
    constexpr std::size_t kFirst = FileBytes::kChunk - 4;
    if (done < kFirst) {
        const long long near = findFrameIn(file, from, end, kFirst, done, found);
        if (near >= 0 || end - from <= static_cast<long long>(kFirst))
            return near;
        done = kFirst;
    }
    return findFrameIn(file, from, end, kSearch, done, found);
}

// The unpadded length of a free-format stream's frames: the spacing to the next header of the same
// stream, confirmed by the one after it. 0 when no spacing holds.
int freeFormatLength(std::string_view bytes, std::size_t at, const Frame& first) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const int pad = first.padding ? (first.layer == 1 ? 4 : 1) : 0;
    // The longest free-format frame a decoder takes: 640 kbit/s of Layer III at 8 kHz is far beyond.
    constexpr std::size_t kMaxFree = 8192;
    for (std::size_t d = 24; d < kMaxFree && at + d + 4 <= bytes.size(); ++d) {
        Frame second;
        if (p[at + d] != 0xFF || !parseHeader(p + at + d, second, true) || second.bitrate != 0 ||
            !sameStream(first, second))
            continue;
        const int unpadded = static_cast<int>(d) - pad;
        const int pad2 = second.padding ? (first.layer == 1 ? 4 : 1) : 0;
        const std::size_t third = at + d + static_cast<std::size_t>(unpadded + pad2);
        Frame after;
        if (third == bytes.size() || (third + 4 <= bytes.size() && parseHeader(p + third, after, true) &&
                                      after.bitrate == 0 && sameStream(first, after)))
            return unpadded;
    }
    return 0;
}

constexpr long long kId3v1Size = 128;
constexpr long long kApeFooter = 32;

unsigned le32(std::string_view s, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(s[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// Where the audio ends: before an ID3v1 tag and before APEv2 and Lyrics3 tags ahead of it, in any order
// taggers stack them. None of them is sound, and a decoder skips them.
long long audioEnd(FileBytes& file, long long start) {
    (void)file.tail(); // one read for all that is looked at here, in the usual file
    long long end = file.size();
    for (int tags = 0; tags < 4 && end > start; ++tags) {
        if (end - start >= kId3v1Size) {
            char marker[3];
            if (file.copy(end - kId3v1Size, marker, 3) && (marker[0] | 0x20) == 't' &&
                (marker[1] | 0x20) == 'a' && (marker[2] | 0x20) == 'g') {
                end -= kId3v1Size;
                continue;
            }
        }
        if (end - start >= kApeFooter) {
            char footer[kApeFooter];
            if (file.copy(end - kApeFooter, footer, kApeFooter) &&
                std::string_view(footer, 8) == "APETAGEX") {
                const std::string_view f(footer, kApeFooter);
                // The size counts the items and the footer; a header, when flagged, stands before them.
                const long long size = le32(f, 12) + ((le32(f, 20) & 0x80000000u) ? kApeFooter : 0);
                if (size >= kApeFooter && size <= end - start) {
                    end -= size;
                    continue;
                }
            }
        }
        if (end - start >= 15) {
            // Lyrics3 v2: its size in six digits, then "LYRICS200", after a block that begins "LYRICSBEGIN".
            char tail[15];
            if (file.copy(end - 15, tail, 15) && std::string_view(tail + 6, 9) == "LYRICS200") {
                long long size = 0;
                bool digits = true;
                for (int i = 0; i < 6; ++i) {
                    digits = digits && tail[i] >= '0' && tail[i] <= '9';
                    size = size * 10 + (tail[i] - '0');
                }
                char begin[11];
                if (digits && size + 15 <= end - start && file.copy(end - 15 - size, begin, 11) &&
                    std::string_view(begin, 11) == "LYRICSBEGIN") {
                    end -= size + 15;
                    continue;
                }
            }
            // Lyrics3 v1: "LYRICSEND" after at most 5,100 bytes that begin "LYRICSBEGIN".
            if (std::string_view(tail + 6, 9) == "LYRICSEND") {
                const long long from = std::max(start, end - 9 - 5100 - 11);
                const std::string block(file.at(from, static_cast<std::size_t>(end - 9 - from)));
                const std::size_t begin = block.rfind("LYRICSBEGIN");
                if (begin != std::string::npos) {
                    end = from + static_cast<long long>(begin);
                    continue;
                }
            }
        }
        break;
    }
    return end;
}

// Where the audio starts: after the ID3v2 tags at the start (more than one where a tagger stacked them).
long long audioStart(FileBytes& file) {
    long long start = 0;
    for (int tags = 0; tags < 8 && start < file.size(); ++tags) {
        const long long tagSize = id3v2Size(file.at(start, 10));
        if (tagSize == 0)
            break;
        start += tagSize;
    }
    return start;
}

// The length and bitrate for a file without a frame: the two headers recognised at the file's first
// byte, or the default, over the whole file's bytes.
AudioInfo guess(FileBytes& file, int defaultBitrate) {
    const std::string head(file.at(0, 3));
    AudioInfo info;
    info.bitrate = defaultBitrate;
    if (head.size() >= 3 && static_cast<unsigned char>(head[1]) == 0xFB) {
        if (static_cast<unsigned char>(head[2]) == 0x80)
            info.bitrate = 112;
        else if (static_cast<unsigned char>(head[2]) == 0x90)
            info.bitrate = 128;
    }
    if (info.bitrate > 0)
        info.seconds = static_cast<double>(file.size()) * 8 / 1000 / info.bitrate;
    return info;
}

// Walks the frames from the first to the end of the audio, as a decoder does: a header that does not
// fit is junk to be skipped to the next frame; a last frame cut short is not played.
struct Count {
    long long frames = 0;
    long long bytes = 0;
    int bitrate = -1; // the one bitrate of every frame; 0 when they differ
};

Count countFrames(FileBytes& file, long long at, long long end, const Frame& first, int freeLength) {
    Count count;
    constexpr std::size_t kWindow = 256 * 1024;
    long long pos = at;
    bool unpaddedStream = false; // its padding bit has been seen to lie
    while (pos + 4 <= end) {
        const std::string_view window =
            file.at(pos, static_cast<std::size_t>(std::min<long long>(kWindow, end - pos)));
        const auto* p = reinterpret_cast<const unsigned char*>(window.data());
        std::size_t i = 0;
        bool lost = false;
        while (i + 4 <= window.size()) {
            Frame f;
            if (!follows(p + i, first, f)) {
                lost = true;
                break;
            }
            long long length = f.length;
            if (f.bitrate == 0) {
                length = freeLength + padBytes(f);
            } else if (f.padding) {
                // A padding bit that lies: the next header stands where the frame would end unpadded.
                const auto here = i + static_cast<std::size_t>(length);
                const auto unpadded = here - static_cast<std::size_t>(padBytes(f));
                Frame next;
                if (here + 4 <= window.size() && !follows(p + here, first, next) &&
                    follows(p + unpadded, first, next)) {
                    length -= padBytes(f);
                    unpaddedStream = true;
                } else if (unpaddedStream && pos + static_cast<long long>(unpadded) == end) {
                    length -= padBytes(f); // its last frame, whole
                }
            }
            if (pos + static_cast<long long>(i) + length > end)
                return count; // cut short: a decoder stops before it
            ++count.frames;
            count.bytes += length;
            count.bitrate = count.bitrate < 0 || count.bitrate == f.bitrate ? f.bitrate : 0;
            i += static_cast<std::size_t>(length);
        }
        pos += static_cast<long long>(i);
        if (!lost)
            continue;
        // Junk in the stream: on to the next header that the one after it confirms.
        Frame again;
        const long long next = findFrame(file, pos + 1, end, again);
        if (next < 0 || !sameStream(first, again))
            break;
        pos = next;
    }
    return count;
}

// Finds the first header of a free-format stream in [start, end), within 64 KiB of `start`, and its
// frames' unpadded length from their spacing; its offset, or -1.
long long findFreeFormat(FileBytes& file, long long start, long long end, Frame& frame, int& freeLength) {
    if (start >= end)
        return -1;
    const std::string window(file.at(start, kSearch + 8192));
    const auto* p = reinterpret_cast<const unsigned char*>(window.data());
    // A real stream's first header is the first tried; junk of such headers is given up on soon, since
    // each costs a look through 8 KiB.
    int tries = 32;
    for (std::size_t i = 0; i + 4 <= std::min(window.size(), kSearch) && tries > 0; ++i) {
        if (p[i] == 0xFF && parseHeader(p + i, frame, true) && frame.bitrate == 0) {
            freeLength = freeFormatLength(window, i, frame);
            if (freeLength > 0)
                return start + static_cast<long long>(i);
            --tries;
        }
    }
    return -1;
}

} // namespace

AudioInfo probeAudio(FileBytes& file, int defaultBitrate) {
    const long long start = audioStart(file);
    const long long end = audioEnd(file, start);

    AudioInfo info;
    Frame frame;
    long long at = start < end ? findFrame(file, start, end, frame) : -1;
    // The bitrate of the frames, a free-format stream's from their length, which no header index names.
    double rate = frame.bitrate;
    if (int freeLength = 0; at < 0 && (at = findFreeFormat(file, start, end, frame, freeLength)) >= 0) {
        rate = static_cast<double>(freeLength) / (frame.layer == 1 ? 4 : 1) * frame.sampleRate /
               static_cast<double>(lengthFactor(frame.layer, frame.version)) / 1000;
        frame.length = freeLength + padBytes(frame);
        frame.bitrate = static_cast<int>(std::lround(rate));
    }
    if (at < 0 || rate <= 0)
        return guess(file, defaultBitrate);
    info.fromFrames = true;
    if (const VbrHeader vbr = vbrHeader(frame, file.at(at, static_cast<std::size_t>(frame.length)));
        vbr.frames > 0) {
        const double whole = static_cast<double>(vbr.frames) * frame.samples / frame.sampleRate;
        // The header's bytes, where it names them, are the stream's as encoded: neither padding after
        // the audio nor a file cut short changes its average. Either way the header's own frame is left out.
        const bool named = vbr.bytes > static_cast<std::uint32_t>(frame.length);
        const long long audio =
            (named ? vbr.bytes : std::max<long long>(end - at, frame.length)) - frame.length;
        const double average = static_cast<double>(audio) * 8 / 1000 / whole;
        // A count that makes no bitrate a stream can have is no count.
        if (average >= 0.5 && average <= kMaxAverage) {
            // A file cut short of the bytes its header names plays for the time those bytes hold.
            double seconds = whole;
            if (named && end - at < vbr.bytes)
                seconds *= timeShare(vbr.toc, static_cast<double>(end - at) / vbr.bytes);
            info.seconds = seconds;
            info.bitrate = static_cast<int>(std::lround(average));
            return info;
        }
    }
    info.bitrate = frame.bitrate;
    info.seconds = static_cast<double>(end - at) * 8 / 1000 / rate;
    return info;
}

AudioInfo detectAudio(const std::string& filename, int defaultBitrate) {
    FileBytes file(filename);
    return probeAudio(file, defaultBitrate);
}

AudioInfo measureAudio(const std::string& filename, int defaultBitrate) {
    FileBytes file(filename);
    const long long start = audioStart(file);
    const long long end = audioEnd(file, start);

    Frame frame;
    long long at = start < end ? findFrame(file, start, end, frame) : -1;
    int freeLength = 0;
    if (at < 0)
        at = findFreeFormat(file, start, end, frame, freeLength);
    if (at < 0)
        return guess(file, defaultBitrate);

    AudioInfo info;
    info.fromFrames = true;
    long long from = at;
    const int firstLength = frame.bitrate != 0 ? frame.length : freeLength + padBytes(frame);
    const std::string first(file.at(at, static_cast<std::size_t>(firstLength)));
    if (vbrHeader(frame, first).present)
        from = at + firstLength; // the header's own frame is silent, and a decoder skips it
    const Count count = countFrames(file, from, end, frame, freeLength);
    if (count.frames == 0)
        return probeAudio(file, defaultBitrate);
    info.seconds = static_cast<double>(count.frames) * frame.samples / frame.sampleRate;
    // A stream of one rate has that rate, whatever its padding; any other the average.
    info.bitrate =
        count.bitrate > 0
            ? count.bitrate
            : static_cast<int>(std::lround(static_cast<double>(count.bytes) * 8 / 1000 / info.seconds));
    return info;
}

int detectBitrate(const std::string& filename, int defaultBitrate) {
    return detectAudio(filename, defaultBitrate).bitrate;
}

} // namespace tunedeck
