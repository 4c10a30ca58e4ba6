#pragma once

#include <string>

namespace tunedeck {

// What a song file's audio says about its playing.
struct AudioInfo {
    int bitrate = 0;         // kilobits per second; the average over the audio for a VBR file
    double seconds = -1;     // the playing time; below 0 when there is none (a default bitrate of 0)
    bool fromFrames = false; // false: no frame was found and the bitrate is a guess
};

// Reads the first MPEG audio frame: past an ID3v2 tag at the start, within the next 64 KiB, taking a
// header only where the next header follows at the frame's length (or the audio ends there). MPEG 1, 2
// and 2.5, Layers I to III. A Xing, Info or VBRI header in that frame gives the frame count, and then the
// length is frames x samples per frame / sample rate and the bitrate the average over the audio; otherwise
// the length is the audio's bytes at the frame's bitrate. The audio is the file less its tags.
// Without a frame, a file whose second and third bytes are FB 80 or FB 90 is taken as 112 or 128 kbit/s
// and any other as `defaultBitrate`, with the whole file's bytes at that rate for its length.
// Throws AppError when the file cannot be opened or read, or is not a regular file.
AudioInfo detectAudio(const std::string& filename, int defaultBitrate);

// The bitrate detectAudio finds.
int detectBitrate(const std::string& filename, int defaultBitrate);

} // namespace tunedeck
