// Prints what the walk's quick read and the dialog's frame count find in each file named, one line a
// file, tab-separated: the file, then probeAudio's bitrate and seconds, then measureAudio's. A file that
// cannot be read prints "error" and the reason. scripts/agreement sets these beside the other readers.
// Usage: bench_ProbeFiles FILE...

#include "metadata/Bitrate.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    // A default bitrate of 0 leaves a file without a frame without a length, as the other readers do.
    constexpr int kNoGuess = 0;
    for (int i = 1; i < argc; ++i) {
        try {
            const tunedeck::AudioInfo quick = tunedeck::detectAudio(argv[i], kNoGuess);
            const tunedeck::AudioInfo counted = tunedeck::measureAudio(argv[i], kNoGuess);
            std::printf("%s\t%d\t%.4f\t%d\t%.4f\n", argv[i], quick.fromFrames ? quick.bitrate : 0,
                        quick.fromFrames ? quick.seconds : -1.0, counted.fromFrames ? counted.bitrate : 0,
                        counted.fromFrames ? counted.seconds : -1.0);
        } catch (const std::exception& e) {
            std::printf("%s\terror\t%s\n", argv[i], e.what());
        }
    }
    return 0;
}
