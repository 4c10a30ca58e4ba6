#include "metadata/Id3Tag.h"

#include "metadata/Cp1252.h"
#include "platform/AppError.h"
#include "platform/ErrorMessages.h"
#include "platform/FileOps.h"
#include "util/Fd.h"
#include "util/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

namespace {

constexpr std::size_t kBlockSize = 128;

// Byte offsets of the fields in the block.
constexpr std::size_t kTitle = 3, kArtist = 33, kAlbum = 63, kYear = 93, kComment = 97;
constexpr std::size_t kTrackGap = 125, kTrack = 126, kGenre = 127;

bool isMarker(std::string_view head) {
    return head.size() >= 3 && (head[0] | 0x20) == 't' && (head[1] | 0x20) == 'a' && (head[2] | 0x20) == 'g';
}

bool isRemovalMark(std::string_view head) {
    return head.substr(0, 3) == "---";
}

// The text of the block's bytes `from` to `to` (offsets, inclusive). It ends at the first zero byte, since
// most taggers pad with zeros, and loses its outer spaces.
std::string readChars(std::string_view block, std::size_t from, std::size_t to) {
    std::string_view field = block.substr(from, to - from + 1);
    const std::size_t width = field.size();
    field = field.substr(0, field.find('\0'));
    const auto first = field.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = field.find_last_not_of(' ');
    const bool filled = last + 1 == width;
    field = field.substr(first, last - first + 1);
    return legacyTextToUtf8(field, filled);
}

// The typed text as readTag gives a field back: to its first zero byte, without outer spaces.
std::string readCharsPlain(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Cut to `width` bytes or filled with spaces on the right; false when the text holds a character the code
// page cannot, which is refused rather than changed behind the user's back.
bool putField(std::string& block, std::size_t offset, std::size_t width, const std::string& text) {
    std::string bytes;
    if (!utf8ToCp1252Exact(text, bytes))
        return false;
    bytes.resize(width, ' ');
    block.replace(offset, width, bytes);
    return true;
}

// The 128 bytes of `tag`, or false when a text or number does not fit the block. With `old`, the file's
// tag, a text `changed` does not name keeps the bytes it was read from (the comment only where its width
// stays), so that another tagger's text this could not encode again survives an edit of another field.
bool buildBlock(const TagInfo& tag, std::string& block, std::string_view old = {},
                const std::vector<Id3v1Field>* changed = nullptr) {
    if (tag.genre < 0 || tag.genre > 255 || tag.track < 0 || tag.track > 255)
        return false;
    block.assign(kBlockSize, ' ');
    block.replace(0, 3, "TAG");
    const bool oldTrack = old.size() == kBlockSize && old[kTrackGap] == '\0' && old[kTrack] != '\0';
    auto put = [&](Id3v1Field field, std::size_t offset, std::size_t width, const std::string& text) {
        const bool keep = old.size() == kBlockSize && changed &&
                          std::find(changed->begin(), changed->end(), field) == changed->end() &&
                          (field != Id3v1Field::Comment || oldTrack == (tag.track > 0));
        if (keep) {
            block.replace(offset, width, old.substr(offset, width));
            return true;
        }
        return putField(block, offset, width, text);
    };
    bool fits = put(Id3v1Field::Title, kTitle, 30, tag.title) &&
                put(Id3v1Field::Artist, kArtist, 30, tag.artist) &&
                put(Id3v1Field::Album, kAlbum, 30, tag.album) && put(Id3v1Field::Year, kYear, 4, tag.year);
    if (tag.track > 0) {
        fits = fits && put(Id3v1Field::Comment, kComment, 28, tag.comment);
        block[kTrackGap] = '\0';
        block[kTrack] = static_cast<char>(tag.track);
    } else {
        fits = fits && put(Id3v1Field::Comment, kComment, 30, tag.comment);
    }
    block[kGenre] = static_cast<char>(tag.genre);
    return fits;
}

enum class Put { TagOrAppend, OverTagOnly };

enum class Putting {
    Done,
    Failed,       // the file is as it was
    NotConfirmed, // the block is in the file, but the disk did not confirm it
};

// Writes the block `make` gives over the file's last 128 bytes when they hold a tag (or, for TagOrAppend,
// a removal mark); TagOrAppend appends it otherwise, OverTagOnly then leaves the file alone. `make` sees
// the tag there (empty for none) and may refuse, before anything is written. Only those bytes are
// touched, and the file is on disk before this reports success. On failure an append is undone; a block
// written over the old one whose flush fails stays, as every reader sees it already.
Putting putBlock(const std::string& filename, const std::function<bool(std::string_view, std::string&)>& make,
                 Put mode) {
    // One descriptor reads the marker and writes the block, so both see the same file; never truncated.
    Fd file(openRegularFile(filename, O_RDWR));
    if (file.get() < 0)
        return Putting::Failed;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Putting::Failed;
    const off_t length = st.st_size;
    bool hasTag = false;
    bool hasMark = false;
    char old[kBlockSize];
    if (length >= static_cast<off_t>(kBlockSize)) {
        if (!preadAll(file.get(), old, sizeof old, length - static_cast<off_t>(kBlockSize)))
            return Putting::Failed;
        hasTag = isMarker({old, 3});
        hasMark = isRemovalMark({old, 3});
    }
    off_t offset;
    if (hasTag || (mode == Put::TagOrAppend && hasMark))
        offset = length - static_cast<off_t>(kBlockSize);
    else if (mode == Put::TagOrAppend)
        offset = length;
    else
        return file.close() ? Putting::Done : Putting::Failed;

    std::string block;
    if (!make(hasTag ? std::string_view(old, kBlockSize) : std::string_view(), block))
        return Putting::Failed;
    if (!pwriteAll(file.get(), block.data(), block.size(), offset)) {
        if (offset == length)
            (void)::ftruncate(file.get(), length);
        return Putting::Failed;
    }
    if (flushToDisk(file.get()) != 0) {
        const int error = errno;
        // An append is taken back; an overwrite cannot be without another write the disk may refuse.
        if (offset == length && ::ftruncate(file.get(), length) == 0) {
            errno = error;
            return Putting::Failed;
        }
        errno = error;
        return Putting::NotConfirmed;
    }
    return file.close() ? Putting::Done : Putting::NotConfirmed;
}

[[noreturn]] void fail(const std::string& text) {
    const int error = errno;
    throw AppError(error, text);
}

// Throws for a put that did not end Done: a plain failure, or a change made that the disk did not confirm.
void check(Putting put, const std::string& failed, const std::string& unconfirmed) {
    if (put == Putting::Failed)
        fail(failed);
    if (put == Putting::NotConfirmed) {
        const int error = errno;
        throw WriteNotConfirmed(error, unconfirmed);
    }
}

} // namespace

bool readTag(const std::string& filename, TagInfo& tag) {
    // Not blocking: a pipe named like a song must not stall the library scan.
    Fd file(::open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        throw AppError::fromErrno(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        throw AppError::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw AppError::fromErrno(EISDIR);
    if (st.st_size < static_cast<off_t>(kBlockSize))
        return false;
    char buffer[kBlockSize];
    if (!preadAll(file.get(), buffer, kBlockSize, st.st_size - static_cast<off_t>(kBlockSize)))
        throw AppError::fromErrno(errno);
    return parseTag(std::string_view(buffer, kBlockSize), tag);
}

bool parseTag(std::string_view block, TagInfo& tag) {
    if (block.size() != kBlockSize || !isMarker(block))
        return false;
    tag.title = readChars(block, kTitle, kArtist - 1);
    tag.artist = readChars(block, kArtist, kAlbum - 1);
    tag.album = readChars(block, kAlbum, kYear - 1);
    tag.year = readChars(block, kYear, kComment - 1);
    // ID3v1.1: a zero byte before the comment's last byte makes that byte a track number.
    const auto trackByte = static_cast<unsigned char>(block[kTrack]);
    if (block[kTrackGap] == '\0' && trackByte != 0) {
        tag.comment = readChars(block, kComment, kTrackGap - 1);
        tag.track = trackByte;
    } else {
        tag.comment = readChars(block, kComment, kGenre - 1);
        tag.track = 0;
    }
    tag.genre = static_cast<unsigned char>(block[kGenre]);
    return true;
}

bool parseTagLevels(std::string_view block, TagLevels& tag) {
    if (block.size() != kBlockSize || !isMarker(block))
        return false;
    tag.artist = readChars(block, kArtist, kAlbum - 1);
    tag.album = readChars(block, kAlbum, kYear - 1);
    tag.genre = static_cast<unsigned char>(block[kGenre]);
    return true;
}

std::optional<std::string> id3v1Unstorable(std::string_view text, std::size_t width, bool& readsAsUtf8) {
    readsAsUtf8 = false;
    std::string bytes;
    if (!utf8ToCp1252Exact(text, bytes)) {
        // The first character that has no byte of its own.
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                ++n;
            std::string one;
            if (!utf8ToCp1252Exact(text.substr(i, n), one))
                return std::string(text.substr(i, n));
            i += n;
        }
        return std::string("?");
    }
    // Read back as readTag would: the field as the block holds it.
    std::string block(kBlockSize, ' ');
    bytes.resize(width, ' ');
    block.replace(kTitle, width, bytes);
    const std::string back = readChars(block, kTitle, kTitle + width - 1);
    std::string typed = cp1252ToUtf8(std::string_view(bytes).substr(0, std::min(width, bytes.size())));
    typed = readCharsPlain(typed);
    if (back == typed)
        return std::nullopt;
    readsAsUtf8 = true;
    // The first byte of a sequence read as UTF-8 is the first byte above ASCII.
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            return cp1252ToUtf8(std::string_view(&b, 1));
    return std::string("?");
}

std::optional<Id3v1Unstorable> id3v1Unstorable(const TagInfo& tag, std::initializer_list<Id3v1Field> check) {
    for (const Id3v1Field field : check) {
        const std::string* text = &tag.title;
        std::size_t width = 30;
        switch (field) {
        case Id3v1Field::Title:
            break;
        case Id3v1Field::Artist:
            text = &tag.artist;
            break;
        case Id3v1Field::Album:
            text = &tag.album;
            break;
        case Id3v1Field::Year:
            text = &tag.year;
            width = 4;
            break;
        case Id3v1Field::Comment:
            text = &tag.comment;
            width = tag.track > 0 ? 28 : 30;
            break;
        }
        bool utf8 = false;
        if (auto character = id3v1Unstorable(*text, width, utf8))
            return Id3v1Unstorable{field, std::move(*character), utf8};
    }
    return std::nullopt;
}

void writeTag(const std::string& filename, const TagInfo& tag) {
    // What the block cannot hold fails before the file is touched.
    std::string block;
    if (!buildBlock(tag, block))
        fail(errors::savingTag(filename));
    check(putBlock(
              filename, [&](std::string_view, std::string& out) { return buildBlock(tag, out); },
              Put::TagOrAppend),
          errors::savingTag(filename), errors::tagNotConfirmed(filename));
}

void writeTagFields(const std::string& filename, const TagInfo& tag, const std::vector<Id3v1Field>& changed) {
    auto make = [&](std::string_view old, std::string& out) { return buildBlock(tag, out, old, &changed); };
    check(putBlock(filename, make, Put::TagOrAppend), errors::savingTag(filename),
          errors::tagNotConfirmed(filename));
}

void removeTag(const std::string& filename) {
    std::string mark(kBlockSize, '\0');
    mark.replace(0, 3, "---");
    auto make = [&](std::string_view, std::string& out) {
        out = mark;
        return true;
    };
    check(putBlock(filename, make, Put::OverTagOnly), errors::removingTag(filename),
          errors::tagRemovalNotConfirmed(filename));
}

} // namespace tunedeck
