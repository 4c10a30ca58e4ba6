#pragma once

#include "catalogue/RowOptions.h"
#include "metadata/Bitrate.h"
#include "metadata/Id3Tag.h"

#include <string>
#include <string_view>
#include <vector>

namespace tunedeck {

class ListView;
class SongRow;

namespace catalogue {

// What one open of a song file tells: whether it opens as a regular file, its size, its length from its
// own frames and, when asked, what its row takes from its tag (artist, album, genre).
struct SongFacts {
    bool found = false;
    bool tagWanted = false;
    bool hasTag = false;
    bool fromFrames = false; // false: no frame was found (or read), and the row reckons with the bit rate
    int tagError = 0;        // errno of a failed read of the file's last bytes, or of an ID3v2 tag
    long long size = 0;
    double seconds = -1; // the playing time the first frame and its VBR header give, with fromFrames
    TagLevels tag;
    // A genre name from an ID3v2 tag that is not in the genre table, standing as the category.
    std::string tagCategory;
};

// Which tag a row's levels may come from: none, the ID3v1 tag, or with tags preferred also an ID3v2 tag
// at the start of a file that has no ID3v1 tag.
enum class TagRead { None, Id3v1, Id3v1OrId3v2 };

// What the folder's own listing said of an entry: a regular file, or nothing sure (a link, a file system
// that does not say).
enum class Listed { Unknown, Regular };

// Whether `name`, relative to the folder handle `dirfd` (AT_FDCWD for a full path), is a regular file that
// can be opened for reading, its size and its length. It opens the file without blocking, so a pipe or
// device named like a song cannot hang the walk, reads the last FileBytes::kTail bytes (the ID3v1 tag is
// their last 128) and the first frame, and the ID3v2 tag where asked, all through the same handle.
void probeSong(int dirfd, const char* name, TagRead wantTag, SongFacts& facts,
               Listed listed = Listed::Unknown);

// Whether `name` is a regular file that can be opened for reading, and its size, asked without opening
// it: a pipe named like a song is never opened at all.
bool readableFile(int dirfd, const char* name, long long* size = nullptr);

// What probeSong reads the frames with. The benches swap in nullptr to time a walk that reads none (its
// rows then reckon every length with the bit rate, from the last 128 bytes alone as before); set it only
// while no walk runs.
using AudioProbe = AudioInfo (*)(FileBytes& file, int defaultBitrate);
void setAudioProbe(AudioProbe probe);
AudioProbe audioProbe();

// Whether a row's levels come from a tag: always with tags preferred, and for songs lying directly in the
// songs directory otherwise (from the ID3v1 tag alone then).
inline TagRead wantsTag(bool useTag, const std::string& category) {
    return useTag ? TagRead::Id3v1OrId3v2 : category.empty() ? TagRead::Id3v1 : TagRead::None;
}

// What a row is made from besides its file: the genre table a tag's genre number names, the bit rate a
// length is reckoned at (never 0 when a row is made), and the locale's thousands separator for sizes.
struct RowFormat {
    const std::vector<std::string>& genres;
    int bitRate;
    std::string thousandsSeparator;
};

// The work of addItem once the file has been probed: `name` and `ending` make the file's name, and `root`
// (the songs folder), the category, "/" and the name its full path, in songview the row's key. A row
// that cannot be finished stays as far as it got, and AppError carries the legacy failure number and its
// message. A row made again (`oldItem`) is made from its own file, so it keeps its name.
SongRow* makeRow(const RowFormat& format, std::string name, std::string_view ending,
                 const std::string& category, ListView& list, RowOptions options, int itemnumber,
                 SongRow* oldItem, std::string_view root, const SongFacts& facts);

// The ending a song keeps from the file name it was given: the last four bytes as they stand when they are
// ".mp3" in any letter case, otherwise ".mp3" (a name with another ending is looked up as the MP3 file).
std::string_view songEnding(std::string_view entry);

// A name as the views show it: bytes that are not UTF-8 become U+FFFD one byte at a time and a leading byte
// order mark is dropped, as Qt reads UTF-8. An edit that gives this text back changed nothing.
std::string shownText(std::string_view bytes);

// "3,906KB" for 4,000,000 bytes; "KB" under half a kilobyte.
std::string sizeColumnText(long long bytes, const std::string& separator);

} // namespace catalogue
} // namespace tunedeck
