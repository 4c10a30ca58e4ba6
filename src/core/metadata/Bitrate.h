#pragma once

#include <string>

namespace tunedeck {

// What a song file's audio says about its playing.
struct AudioInfo {
    int bitrate = 0;         // kilobits per second; the average over the audio for a VBR file
    double seconds = -1;     // the playing time; below 0 when there is none (a default bitrate of 0)
    bool fromFrames = false; // false: no frame was found and the bitrate is a guess
};

class FileBytes;

// Reads the first MPEG audio frame: past the ID3v2 tags at the start, within the next 64 KiB, taking a
// header only where the next two headers follow at their frames' lengths (or the audio ends there), or a
// free-format header whose frames' spacing holds. MPEG 1, 2 and 2.5, Layers I to III. A Xing, Info or
// VBRI header in that frame gives the frame count, and then the length is frames x samples per frame /
// sample rate and the bitrate the header's bytes (or else the audio's) over that time; a file that holds
// fewer bytes than the header names plays for the time its table of contents gives those bytes (or their
// share). Otherwise the length is the audio's bytes at the frame's bitrate. The audio is the file less
// its tags: ID3v2 at the start, and ID3v1, APEv2 and Lyrics3 at the end. Without a frame, a file whose
// second and third bytes are FB 80 or FB 90 is taken as 112 or 128 kbit/s and any other as
// `defaultBitrate`, with the whole file's bytes at that rate for its length. This reads a few KiB at the
// start and end of the usual file, cheap enough for the walk over a library: it reads through the walk's
// own descriptor.
// Throws AppError when the file cannot be read.
AudioInfo probeAudio(FileBytes& file, int defaultBitrate);

// probeAudio on the file a name gives; throws AppError when it cannot be opened or read, or is not a
// regular file.
AudioInfo detectAudio(const std::string& filename, int defaultBitrate);

// What a decoder plays, for the properties dialog: every frame from the first to the end of the audio is
// counted (a VBR file without a VBR header among them), junk between frames is skipped as a decoder skips
// it, and a last frame cut short is not counted. The length is frames x samples per frame / sample rate
// and the bitrate the average over the counted frames. A free-format stream's frame length comes from
// the spacing of its headers. Without a frame, as probeAudio. Throws AppError as detectAudio does.
AudioInfo measureAudio(const std::string& filename, int defaultBitrate);

// The bitrate detectAudio finds.
int detectBitrate(const std::string& filename, int defaultBitrate);

} // namespace tunedeck
