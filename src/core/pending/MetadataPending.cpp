/*
 * Supplies tag and bitrate functions that open no file: the tag calls report false, and readTag
 * leaves its TagInfo as it was.
 */
#include "Form1.h"
#include "metadata/Bitrate.h"
#include "metadata/Genres.h"
#include "metadata/Id3Tag.h"

namespace tunedeck {

const std::array<std::string_view, 44> kGenreNames{};
void Form1::initGenres() {}
bool readTag(const std::string&, TagInfo&) {
    return false;
}
bool writeTag(Platform&, const std::string&, const TagInfo&) {
    return false;
}
bool removeTag(Platform&, const std::string&) {
    return false;
}
// The path is not read, so a default of 128 comes back as 128.
int detectBitrate(const std::string&, int defaultBitrate) {
    return defaultBitrate;
}

} // namespace tunedeck
