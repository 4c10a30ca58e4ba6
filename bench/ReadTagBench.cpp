// Times readTag over a library of small tagged files, as the library scan reads them.
// Usage: bench_ReadTagBench [files]   (default 100000)

#include "Mp3Maker.h"
#include "metadata/Id3Tag.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string pattern = (std::filesystem::temp_directory_path() / "tunedeck-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::filesystem::path dir = pattern;

    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const tunedeck::sample::Mp3Tag tag{
            "Title " + std::to_string(i), "Artist", "Album", "1999", "", i % 256, 17};
        paths.push_back((dir / ("song" + std::to_string(i) + ".mp3")).string());
        if (!tunedeck::sample::writeSilentMp3(paths.back(), 417, &tag))
            return 1;
    }

    int tagged = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) {
        tunedeck::TagInfo tag;
        tagged += tunedeck::readTag(path, tag) ? 1 : 0;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("readTag: %d files, %d tagged, %.3f s, %.2f us a file\n", count, tagged, took.count(),
                took.count() * 1e6 / count);
    std::filesystem::remove_all(dir);
    return tagged == count ? 0 : 1;
}
