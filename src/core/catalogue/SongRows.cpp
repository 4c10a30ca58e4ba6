#include "catalogue/SongRows.h"

#include "Form1.h"
#include "metadata/FileBytes.h"
#include "metadata/Id3v2.h"
#include "platform/AppError.h"
#include "playlists/PlaylistOrder.h"
#include "util/AsciiText.h"
#include "util/Duration.h"
#include "util/Fd.h"
#include "util/NumberText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tunedeck {

namespace catalogue {

namespace {

constexpr long long kTagSize = 128;
constexpr int kNoGenre = 255;

// Failure numbers of the list control and the runtime, for failures that do not come from the file layer.
constexpr int kOutOfMemory = 7;
constexpr int kIndexOutOfRange = 9;
constexpr int kDivisionByZero = 11;
constexpr int kInvalidCall = 5;
constexpr int kKeyNotUnique = 35602;

// Reads the file's last `n` bytes into `block`; false with errno set when the read fails or finds fewer.
bool readLast(int fd, long long size, char* block, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::pread(fd, block + done, n - done,
                    static_cast<off_t>(size - static_cast<long long>(n)) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO; // shorter than fstat said: the file changed under us
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// An ID3v2 tag counts for the row when it names one of the row's levels.
void readId3v2Levels(FileBytes& file, SongFacts& facts) {
    try {
        Id3v2Tag v2;
        if (!readId3v2(file, v2) || (v2.artist.empty() && v2.album.empty() && v2.genreName.empty()))
            return;
        facts.hasTag = true;
        facts.tag.artist = std::move(v2.artist);
        facts.tag.album = std::move(v2.album);
        facts.tag.genre = v2.genre >= 0 ? v2.genre : kNoGenre;
        if (v2.genre < 0)
            facts.tagCategory = std::move(v2.genreName);
    } catch (const AppError& e) {
        facts.tagError = e.number();
    }
}

std::atomic<AudioProbe> currentProbe{&probeAudio};

} // namespace

void setAudioProbe(AudioProbe probe) {
    currentProbe.store(probe, std::memory_order_relaxed);
}

AudioProbe audioProbe() {
    return currentProbe.load(std::memory_order_relaxed);
}

bool readableFile(int dirfd, const char* name, long long* size) {
    struct stat st {};
    if (::fstatat(dirfd, name, &st, 0) != 0 || !S_ISREG(st.st_mode) || ::faccessat(dirfd, name, R_OK, 0) != 0)
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

void probeSong(int dirfd, const char* name, TagRead wantTag, SongFacts& facts, Listed listed) {
    facts = SongFacts{};
    facts.tagWanted = wantTag != TagRead::None;
    const AudioProbe probe = audioProbe();
    if (!facts.tagWanted && !probe) {
        facts.found = readableFile(dirfd, name, &facts.size);
        return;
    }
    const Fd file(::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid())
        return;
    const int fd = file.get();
    long long size = -1;
    if (listed == Listed::Regular) {
        // The listing says a regular file, and where it says so the end is the size: a seek tells it
        // without a whole stat. What has come in its place since (a pipe) cannot seek.
        size = ::lseek(fd, 0, SEEK_END);
    } else if (struct stat st{}; ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = st.st_size;
    }
    if (size < 0)
        return;
    facts.found = true;
    facts.size = size;
    // One read of the end serves the ID3v1 tag (its last 128 bytes) and the tags the frames' search looks
    // past (APEv2, Lyrics3).
    const std::size_t tailSize = static_cast<std::size_t>(
        std::min<long long>(size, probe ? static_cast<long long>(FileBytes::kTail) : kTagSize));
    char tail[FileBytes::kTail];
    bool tailRead = false;
    if (tailSize > 0 && (probe || size >= kTagSize)) {
        if (readLast(fd, size, tail, tailSize)) {
            tailRead = true;
            if (facts.tagWanted && size >= kTagSize)
                facts.hasTag =
                    parseTagLevels(std::string_view(tail + tailSize - kTagSize, kTagSize), facts.tag);
        } else if (errno == EISDIR) {
            facts.found = false; // a folder came in its place
            return;
        } else if (facts.tagWanted && size >= kTagSize) {
            facts.tagError = errno;
        } else {
            return; // nothing more is to be read from it: the row reckons its length with the bit rate
        }
    }
    FileBytes bytes(fd, size, tailRead ? std::string_view(tail, tailSize) : std::string_view());
    // The one more read only where it can change the row: no ID3v1 tag and tags preferred. The frames'
    // search then finds the tag's chunk already read.
    if (wantTag == TagRead::Id3v1OrId3v2 && !facts.hasTag && facts.tagError == 0)
        readId3v2Levels(bytes, facts);
    if (!probe || facts.tagError != 0)
        return;
    try {
        const AudioInfo audio = probe(bytes, 0);
        facts.fromFrames = audio.fromFrames && audio.seconds >= 0;
        if (facts.fromFrames)
            facts.seconds = audio.seconds;
    } catch (const AppError&) {
        // A read that fails past the tags leaves the length to the bit rate; the row is still the song's.
    }
}

std::string_view songEnding(std::string_view entry) {
    static constexpr std::string_view kMp3 = ".mp3";
    if (entry.size() < kMp3.size())
        return kMp3;
    const std::string_view last = entry.substr(entry.size() - kMp3.size());
    return equalsNoCase(last, kMp3) ? last : kMp3;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t sequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80; // bounds of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0)
            low = 0xA0; // shorter forms exist
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < n || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return n;
}

} // namespace

std::string shownText(std::string_view bytes) {
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t n = sequenceLength(bytes);
        if (n == 0) {
            out += kReplacement;
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
    }
    return out;
}

std::string sizeColumnText(long long bytes, const std::string& separator) {
    return kilobyteText(bytes, separator);
}

namespace {

// The rows of a walk come folder by folder, so a row's folder, artist, album and separator are most often
// the last row's too: taking the text the last row took again skips the shared pool's lock and lookup.
class RecentText {
public:
    SharedText take(std::string_view text) {
        if (last_.empty() || last_.view() != text)
            last_ = SharedText(text);
        return last_;
    }

private:
    SharedText last_;
};

struct RecentTexts {
    RecentText tag, artist, album, category, separator;
};

RecentTexts& recentTexts() {
    thread_local RecentTexts texts;
    return texts;
}

// The genre names of the table, each shared once taken: rows whose tags name genres take them from here,
// not from the shared pool, however the genres change from song to song.
SharedText genreText(const std::vector<std::string>& genres, std::size_t genre) {
    thread_local std::vector<SharedText> texts;
    if (texts.size() != genres.size())
        texts.assign(genres.size(), SharedText());
    SharedText& text = texts[genre];
    if (text.view() != genres[genre])
        text = SharedText(genres[genre]);
    return text;
}

} // namespace

SongRow* makeRow(const RowFormat& format, std::string name, std::string_view ending,
                 const std::string& category, ListView& list, RowOptions options, int itemnumber,
                 SongRow* oldItem, std::string_view root, const SongFacts& facts) {
    if (!facts.found)
        return nullptr;
    static const std::string unknown = "(unknown)";
    RecentTexts& recent = recentTexts();
    SongRow* row = nullptr;
    int number = 0;
    try {
        row = oldItem ? oldItem : list.add(std::move(name));
        if (oldItem)
            row->clearSubItems();
        row->ending = ending;
        // The tag before the key, as a library row's key is kept as its folder's path and its own name; a
        // refused key leaves the tag as it was.
        SharedText oldTag = std::exchange(row->tag, recent.tag.take(category));
        try {
            // The path as the file system spells it: Song.mp3 and song.mp3 are two files, so two keys.
            if (options.setKey)
                list.setPathKey(row, root);
            else
                list.setKey(row, playlists::PlaylistPosition{itemnumber}.key());
        } catch (const DuplicateKeyError&) {
            row->tag = std::move(oldTag);
            throw;
        }

        std::string_view levels[4] = {unknown, unknown, unknown, unknown};
        std::optional<std::size_t> genre;
        auto splitCategory = [&] {
            // "/Jazz/Quartet/Live": one level per piece; pieces past the fourth are not used.
            const std::string_view path(category);
            std::size_t start = 1;
            for (int k = 0; k < 4 && start <= path.size(); ++k) {
                std::size_t end = path.find('/', start);
                if (end == std::string_view::npos)
                    end = path.size();
                levels[k] = path.substr(start, end - start);
                start = end + 1;
            }
            if (levels[0].empty())
                levels[0] = unknown;
        };
        if (facts.tagWanted) {
            if (facts.tagError != 0)
                throw AppError::fromErrno(facts.tagError);
            if (facts.hasTag) {
                if (!facts.tag.artist.empty())
                    levels[1] = facts.tag.artist;
                if (!facts.tag.album.empty())
                    levels[2] = facts.tag.album;
                // Numbers without a name (255 is the usual "none") leave the category unknown.
                if (facts.tag.genre >= 0 && static_cast<std::size_t>(facts.tag.genre) < format.genres.size())
                    genre = static_cast<std::size_t>(facts.tag.genre);
                else if (!facts.tagCategory.empty())
                    levels[0] = facts.tagCategory;
            } else if (!category.empty()) {
                splitCategory();
            }
        } else if (!category.empty()) {
            splitCategory();
        }

        if (format.bitRate == 0)
            throw AppError(kDivisionByZero, "Division by zero");
        // The numbers stay numbers; the Length, Size and "#" texts are made from them when shown.
        SongColumns columns;
        columns.withOrder = options.includeOrder;
        columns.order = playlists::PlaylistPosition{itemnumber}.number();
        columns.artist = recent.artist.take(levels[1]);
        columns.album = recent.album.take(levels[2]);
        columns.category = genre ? genreText(format.genres, *genre) : recent.category.take(levels[0]);
        columns.size = facts.size;
        columns.bitRate = format.bitRate;
        if (facts.fromFrames)
            columns.hundredths = static_cast<long long>(std::floor(facts.seconds * 100));
        columns.thousandsSeparator = recent.separator.take(format.thousandsSeparator);
        row->setSong(std::move(columns));
        list.rowChanged(row);
        return row;
    } catch (const AppError& e) {
        number = e.number();
    } catch (const DuplicateKeyError&) {
        number = kKeyNotUnique;
    } catch (const std::bad_alloc&) {
        number = kOutOfMemory;
    } catch (const std::out_of_range&) {
        number = kIndexOutOfRange;
    } catch (...) {
        number = kInvalidCall;
    }
    // What was done before the failure stays, as the views must show it.
    if (row)
        list.rowChanged(row);
    throw AppError(number, errors::makingRow(number));
}

} // namespace catalogue

SongRow* Form1::addItem(const std::string& entry, const std::string& category, ListView& list,
                        RowOptions options, int itemnumber, SongRow* oldItem) {
    try {
        return catalogue.addSong(entry, category, list, options, itemnumber, oldItem, rowFormat());
    } catch (const AppError& e) {
        report(e);
        return nullptr;
    }
}

void Form1::initGenres() {
    catalogue.initGenres();
}

catalogue::RowFormat Form1::rowFormat() {
    return catalogue.rowFormat(platform.thousandsSeparator());
}

std::string Form1::songFileName(std::string_view name, std::string_view category,
                                std::string_view ending) const {
    return catalogue.songFileName(name, category, ending);
}

std::string Form1::songFileName(const SongRow& row) const {
    return catalogue.songFileName(row);
}

bool Form1::fileExists(const std::string& filename) {
    return Catalogue::fileExists(filename);
}

std::string Form1::getTime(double time) {
    return durationText(time);
}

std::string Form1::getDisplayNumber(int number) {
    return playlists::PlaylistPosition::fromNumber(number).orderText();
}

std::string Form1::itemKey(int itemnumber) {
    return playlists::PlaylistPosition{itemnumber}.key();
}

std::string Form1::totalTime(const ListView& list, int column) const {
    // Lengths of an hour or more (1:02:05) count in full. A song's own length counts as found, not as its
    // row rounds it: a hundred songs of 3:20.4 make 5:34:00, not 5:33:20.
    double seconds = 0;
    for (const SongRow* row : list.rows())
        if (!row->hidden()) // a find counts only the songs it shows
            seconds += row->secondsExact(column);
    return durationText(seconds);
}

} // namespace tunedeck
