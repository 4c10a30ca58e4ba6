/*
 * Keeps the rows of a list in displayed order, finds them by key, sorts, filters and selects them,
 * and notifies observers. Rows are built in place in chunks that do not move, so a row pointer
 * stays good until the row is removed; `rows_` orders those pointers and each row's `pos_` repeats
 * its place there. A hash index leads from a key to a row's slot, while the row composes its key
 * and cells from small parts instead of storing their texts. A change to a row's contents takes
 * effect on filter, order and views once rowChanged is called for it.
 */
#include "models/ListView.h"

#include "util/Duration.h"
#include "util/NumberText.h"
#include "util/Prefetch.h"
#include "util/TextHash.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <new>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace tunedeck {

namespace {

constexpr std::string_view kKeyPrefix = "Key";
// Marks an empty place in the index, so no row may get this slot number.
constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
// A slot number is the chunk in its high bits and the row within the chunk in its low ten: slot
// 2500 is chunk 2, row 452.
constexpr std::uint32_t kChunkBits = 10;
constexpr std::uint32_t kChunkRows = 1u << kChunkBits;
static_assert(sizeof(void*) != 8 || sizeof(SongRow) <= 112, "a row grew: the library holds one a song");

// The collator a list starts with. It lowers byte by byte; the cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
std::string foldCase(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads a shown length as seconds: "1:02:03" goes 1, then 60, then (60 + 2) * 60 = 3720, then
// 3723. A text without a digit gives -1 and so sorts before a length of zero.
double durationValue(std::string_view text) {
    // h:mm:ss or m:ss; each colon shifts what came before by 60.
    double total = 0;
    double part = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            part = part * 10 + (c - '0');
            any = true;
        } else if (c == ':') {
            total = (total + part) * 60;
            part = 0;
        }
    }
    return any ? total + part : -1;
}

// Joins all digits of a text into one number and skips the rest, so "1,234 KB" gives 1234 whatever
// separates the thousands; a sign or a decimal point is skipped too. Without a digit the result is
// -1.
double digitsValue(std::string_view text) {
    double value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        }
    }
    return any ? value : -1;
}

bool hasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The n of "Key" + n as the playlist keys spell it: no sign, no leading zero; -1 for any other text.
int keyNumberOf(std::string_view key) {
    // At least one character must follow the prefix; the reads of `digits[0]` below rely on it.
    if (key.size() <= kKeyPrefix.size() || key.substr(0, kKeyPrefix.size()) != kKeyPrefix)
        return -1;
    const std::string_view digits = key.substr(kKeyPrefix.size());
    if (digits.size() > 1 && digits[0] == '0')
        return -1;
    int n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars takes a minus sign and stops at the first character that is no digit, so "Key-1"
    // and "Key12a" are turned away here, as is a number too large for an int.
    if (error != std::errc() || end != digits.data() + digits.size() || digits[0] == '-')
        return -1;
    return n;
}

// A playlist position's key hashes as its number, so renumbering a list makes no key texts.
std::uint32_t numberHash(int n) {
    // Each step can be undone, so two different numbers never share a hash; they can still meet in
    // one place of the index, which uses the low bits.
    auto x = static_cast<std::uint32_t>(n);
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// The index takes 32 bits of a key's hash.
std::uint32_t indexHash(const TextHash& h) {
    const std::uint64_t v = h.value();
    // Folds the upper half into the lower, so that all 64 bits count.
    return static_cast<std::uint32_t>(v ^ (v >> 32));
}

// The one hash of a key for lookups and for the index. A key that reads as "Key" + n must take the
// number's way here, because setKeyNumber hashes the bare number and both have to meet.
std::uint32_t hashOf(std::string_view key) {
    if (const int n = keyNumberOf(key); n >= 0)
        return numberHash(n);
    TextHash h;
    h.add(key);
    return indexHash(h);
}

// Values that many rows hold alike and that are few in a run of the program (the songs folder, the bit
// rate and separator a song's columns are made with), numbered for good, so that a row holds a small
// number instead of a pointer or a text. Read on any thread without a lock; only adding takes it. Lives
// in zeroed static storage and is never destroyed: rows in static storage outlive main.
template <class T, class Hash> class Numbered {
public:
    // 65,536 values, so that a number fits the 16 bits numbersOf returns.
    static constexpr int kCapacity = 1 << 16;

    // The number of the value, added when new; -1 once the table is full.
    int numberOf(const T& value) {
        std::lock_guard lock(mutex_);
        // Made on first use, because the object itself is initialised at compile time and a map
        // cannot be.
        if (!numbers_)
            numbers_ = new std::unordered_map<T, int, Hash>;
        if (auto it = numbers_->find(value); it != numbers_->end())
            return it->second;
        // Asked after the search, so a full table still gives the numbers of the values it knows.
        if (size_ == kCapacity)
            return -1;
        // The value is stored before its number is handed out, and the release here pairs with the
        // acquire in `at`, so a reader sees the finished value. It stays allocated for the rest of
        // the run, which keeps the references `at` returns good.
        items_[static_cast<std::size_t>(size_)].store(new T(value), std::memory_order_release);
        numbers_->emplace(value, size_);
        return size_++;
    }
    // `number` must come from numberOf: a place not yet filled holds a null pointer.
    const T& at(int number) const {
        return *items_[static_cast<std::size_t>(number)].load(std::memory_order_acquire);
    }

private:
    std::mutex mutex_;
    int size_ = 0;
    std::unordered_map<T, int, Hash>* numbers_ = nullptr;
    std::array<std::atomic<const T*>, kCapacity> items_{};
};

struct SongNumbers {
    int bitRate = 0;
    SharedText separator;
    bool operator==(const SongNumbers& other) const {
        return bitRate == other.bitRate && separator == other.separator;
    }
};

struct SongNumbersHash {
    std::size_t operator()(const SongNumbers& n) const {
        // Takes the separator by its identity, not its characters, so equal separators must share
        // one identity to be found as the same value.
        return std::hash<const void*>{}(n.separator.identity()) ^ static_cast<std::size_t>(n.bitRate);
    }
};

constinit Numbered<std::string, std::hash<std::string>> keyRoots;
constinit Numbered<SongNumbers, SongNumbersHash> songNumbers;

// The rows of a walk come with the same numbers one after another: the last pair found is asked first.
std::uint16_t numbersOf(int bitRate, SharedText separator) {
    // One pair per thread, so the usual case takes no lock and makes no lookup.
    thread_local SongNumbers last;
    thread_local int lastNumber = -1;
    if (lastNumber < 0 || last.bitRate != bitRate || last.separator != separator) {
        SongNumbers numbers{bitRate, std::move(separator)};
        const int number = songNumbers.numberOf(numbers);
        if (number < 0)
            throw std::length_error("too many bit rates and separators in one run");
        // Remembered after the number is known to be good: when the table is full, the throw above
        // leaves the last good pair in place.
        last = std::move(numbers);
        lastNumber = number;
    }
    return static_cast<std::uint16_t>(lastNumber);
}

} // namespace

// Takes exactly kSize bytes, as every byte of the array is overwritten; any other length throws
// before a byte changes.
void FileEnding::assign(std::string_view ending) {
    if (ending.size() != kSize)
        throw std::length_error("a song file's ending has four bytes");
    std::copy(ending.begin(), ending.end(), bytes_.begin());
}

std::ostream& operator<<(std::ostream& out, const FileEnding& ending) {
    return out << ending.view();
}

// --- SongRow ---

SongRow::Extra& SongRow::extra() {
    // Most of a row's optional parts live apart from it and are allocated at the first need: the
    // text of a key kept whole, and cells set as texts.
    if (!extra_)
        extra_ = std::make_unique<Extra>();
    return *extra_;
}

// For Path keys only: in a row with a Number key the same field holds the playlist position, not
// the number of a root.
const std::string& SongRow::keyRoot() const {
    return keyRoots.at(keyNumber_);
}

// Needs a row that setSong has filled, since `numbers_` gets its value there; the callers here
// look at the kind of the cells first.
int SongRow::bitRate() const {
    return songNumbers.at(numbers_).bitRate;
}

const SharedText& SongRow::separator() const {
    return songNumbers.at(numbers_).separator;
}

// Builds the key from what setKey or setPathKey left in the row. The order of the pieces of a Path
// key has to match keyEquals, the split in setKey and the hash made in setPathKey.
void SongRow::appendKey(std::string& out) const {
    switch (keyKind()) {
    case KeyKind::None:
        break;
    case KeyKind::Number: {
        out += kKeyPrefix;
        // Enough for any int: ten digits and a sign at most.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, keyNumber_).ptr;
        out.append(digits, end);
        break;
    }
    case KeyKind::Path:
        out += keyRoot();
        out += tag.view();
        out += '/';
        out += text;
        out += ending.view();
        break;
    case KeyKind::Own:
        out += extra_->key;
        break;
    }
}

std::string SongRow::key() const {
    std::string out;
    appendKey(out);
    return out;
}

// Compares without building the row's key, so that a lookup allocates nothing.
bool SongRow::keyEquals(std::string_view key) const {
    switch (keyKind()) {
    case KeyKind::None:
        return key.empty();
    case KeyKind::Number:
        // A text that is no numbered key gives -1, which no Number row holds, as their numbers
        // start at 0.
        return keyNumberOf(key) == keyNumber_;
    case KeyKind::Path: {
        const std::string_view pieces[] = {keyRoot(), tag.view(), "/", text, ending.view()};
        for (std::string_view piece : pieces) {
            // When the rest of the key is shorter than the piece, substr gives the shorter text
            // and the comparison fails, so remove_prefix never takes more than is there.
            if (key.substr(0, piece.size()) != piece)
                return false;
            key.remove_prefix(piece.size());
        }
        return key.empty();
    }
    case KeyKind::Own:
        return extra_->key == key;
    }
    return false;
}

// Makes the text of a song's cell from its fields. With an order column that one is cell 1 and the
// others stand one further on: cell 4 is then the length, which is cell 3 without it.
std::string SongRow::songCell(int i) const {
    if (withOrder_) {
        if (i == 1)
            return zeroPadded(order_, 3);
        --i;
    }
    switch (i) {
    case 1:
        return artist_;
    case 2:
        return album_;
    case 3:
        return durationText(lengthExact());
    case 4:
        return category_;
    case 5:
        return kilobyteText(fileSize(), separator());
    default:
        return {};
    }
}

// Sub-items count from 1; the row's own text is column 0 and is reached through columnView. Other
// numbers throw, while a row without cells gives empty text.
std::string SongRow::subItem(int i) const {
    if (i < 1 || i > kMaxSubItems)
        throw std::out_of_range("no such sub-item");
    switch (cells()) {
    case Cells::None:
        return {};
    case Cells::Song:
        return songCell(i);
    case Cells::Texts:
        return extra_->texts[static_cast<std::size_t>(i - 1)];
    }
    return {};
}

// Gives a column's text without copying it where the row holds it as text. Otherwise the text is
// made in `scratch`, so the view is good only while both the row and `scratch` stay as they are.
std::string_view SongRow::columnView(int column, std::string& scratch) const {
    if (column == 0)
        return text;
    if (column < 1 || column > kMaxSubItems)
        throw std::out_of_range("no such sub-item");
    if (cells() == Cells::Texts)
        return extra_->texts[static_cast<std::size_t>(column - 1)];
    if (cells() == Cells::Song) {
        const int cell = withOrder_ ? column - 1 : column;
        if (cell == 1)
            return artist_.view();
        if (cell == 2)
            return album_.view();
        if (cell == 4)
            return category_.view();
    }
    scratch = subItem(column);
    return scratch;
}

// The first text set on a song row turns all its cells into fixed texts. From then on
// lengthSeconds gives -1, setOrderNumber refuses, and secondsShown reads the length back from the
// text.
void SongRow::setSubItem(int i, std::string value) {
    if (i < 1 || i > kMaxSubItems)
        throw std::out_of_range("no such sub-item");
    // The other cells are written out while the row still counts as a song, then the kind changes;
    // otherwise they would be lost.
    if (cells() != Cells::Texts) {
        std::array<std::string, kMaxSubItems> texts{};
        if (cells() == Cells::Song)
            for (int k = 1; k <= kMaxSubItems; ++k)
                texts[static_cast<std::size_t>(k - 1)] = songCell(k);
        extra().texts = std::move(texts);
        setCells(Cells::Texts);
    }
    extra_->texts[static_cast<std::size_t>(i - 1)] = std::move(value);
}

// Empties the texts but keeps the extra part, which may hold the row's key.
void SongRow::clearSubItems() {
    if (extra_)
        extra_->texts = {};
    setCells(Cells::None);
}

void SongRow::setSong(SongColumns columns) {
    if (extra_)
        extra_->texts = {};
    withOrder_ = columns.withOrder;
    order_ = columns.order;
    artist_ = std::move(columns.artist);
    album_ = std::move(columns.album);
    category_ = std::move(columns.category);
    // Bit rate and separator become one small number that many rows share; this throws when the
    // table of pairs is full.
    numbers_ = numbersOf(columns.bitRate, std::move(columns.thousandsSeparator));
    // A known length shares one field with the file size: the size in the low kSizeBits bits, the
    // hundredths of a second above them. If either is out of range, the field holds the size alone
    // and the length is worked out from the bit rate.
    framesLength_ = columns.hundredths >= 0 && columns.hundredths <= kMaxHundredths && columns.size >= 0 &&
                    columns.size <= kSizeMask;
    size_ = framesLength_ ? columns.size | columns.hundredths << kSizeBits : columns.size;
    setCells(Cells::Song);
}

// Changes the number without telling the list or its observers. False means that the row has no
// order number of its own, so nothing was changed.
bool SongRow::setOrderNumber(int number) {
    if (cells() != Cells::Song || !withOrder_)
        return false;
    order_ = number;
    return true;
}

long long SongRow::lengthSeconds() const {
    if (cells() != Cells::Song)
        return -1;
    return wholeSeconds(lengthExact());
}

double SongRow::lengthExact() const {
    if (cells() != Cells::Song)
        return -1;
    // A stored 24550 hundredths gives 245.5 seconds.
    if (framesLength_)
        return static_cast<double>(size_ >> kSizeBits) / 100;
    // From the size in bytes and a bit rate in thousands of bits a second: 4,800,000 bytes at 192
    // give 38,400 / 192 = 200 seconds.
    return static_cast<double>(size_) * 8 / 1000 / bitRate();
}

// Takes the length column of a song from its numbers; for other columns, and for cells that are
// texts, it reads the shown text as a duration.
long long SongRow::secondsShown(int i) const {
    if (cells() == Cells::Song && i == (withOrder_ ? 4 : 3))
        if (const long long seconds = lengthSeconds(); seconds >= 0)
            return seconds;
    return durationSeconds(subItem(i));
}

double SongRow::secondsExact(int i) const {
    if (cells() == Cells::Song && i == (withOrder_ ? 4 : 3))
        if (const double seconds = lengthExact(); seconds >= 0)
            return seconds;
    return static_cast<double>(durationSeconds(subItem(i)));
}

// --- ListView ---

struct ListView::SortValue {
    // Stays 0 for text columns, so the comparison goes on to the keys; number columns leave the
    // key empty instead.
    double number = 0;
    std::uint32_t offset = 0; // of the collation key in the keys buffer
    std::uint32_t size = 0;
};

// The hash of the part of a Path key before the file's name, kept between rows of one folder. A
// root of -1 equals no real number, so the first use fills it.
struct ListView::KeyPrefix {
    int root = -1;
    SharedText tag;
    TextHash hash;
};

// Until setCollator gives another, text is compared with its case folded.
ListView::ListView(std::vector<Column> columns) : columns_(std::move(columns)), collator_(foldCase) {}

ListView::~ListView() {
    // Rows are made with placement new inside byte arrays. The chunks free only the bytes, so each
    // row's destructor has to be called by hand.
    for (SongRow* row : rows_)
        row->~SongRow();
}

template <class F> void ListView::notify(F f) const {
    // Inside beginUpdate and endUpdate nothing is sent: the views are frozen and take the whole
    // list afresh at the thaw.
    if (updating_ > 0)
        return;
    observers_.forEach([&](ListObserver* o) { f(*o); });
}

SongRow* ListView::slotRow(std::uint32_t slot) const {
    std::byte* place = chunks_[slot >> kChunkBits].get() + sizeof(SongRow) * (slot & (kChunkRows - 1));
    return std::launder(reinterpret_cast<SongRow*>(place));
}

// The way back from a row to its slot, which the row does not store. The row must belong to this
// list, or the step back from the found chunk means nothing.
std::uint32_t ListView::slotOf(const SongRow* row) const {
    // A row is usually given its key right after it is made, so this spares the search.
    if (row == lastMade_)
        return lastSlot_;
    // The chunk whose storage holds the row: the last one starting at or before it.
    const auto* place = reinterpret_cast<const std::byte*>(row);
    auto it = std::upper_bound(chunkPlaces_.begin(), chunkPlaces_.end(), place,
                               [](const std::byte* p, const ChunkPlace& c) { return p < c.start; });
    --it;
    const auto offset = static_cast<std::size_t>(place - it->start) / sizeof(SongRow);
    return it->chunk << kChunkBits | static_cast<std::uint32_t>(offset);
}

// Makes a row in a free slot, the last freed one first, or in the next unused one. The row is not
// yet in `rows_` and has no key; the caller places it.
SongRow* ListView::make(std::string text) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // Not zeroed: a chunk is a thousand rows, each made in place.
        if ((slotsUsed_ & (kChunkRows - 1)) == 0) {
            chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[sizeof(SongRow) * kChunkRows]));
            // Rows fill a chunk in turn: its pages are mapped in one call, not one fault a page.
            populate(chunks_.back().get(), sizeof(SongRow) * kChunkRows);
            const ChunkPlace place{chunks_.back().get(), static_cast<std::uint32_t>(chunks_.size() - 1)};
            // Kept in order of address, because new chunks may lie anywhere in memory and slotOf
            // searches by address.
            chunkPlaces_.insert(
                std::upper_bound(chunkPlaces_.begin(), chunkPlaces_.end(), place,
                                 [](const ChunkPlace& a, const ChunkPlace& b) { return a.start < b.start; }),
                place);
        }
        slot = slotsUsed_++;
    }
    SongRow* row = new (slotRow(slot)) SongRow();
    row->text = std::move(text);
    lastMade_ = row;
    lastSlot_ = slot;
    return row;
}

// Ends the row and frees its slot; the chunk's memory stays until the list is cleared. The row
// must have left the index before this, since that step reads its key hash.
void ListView::destroy(SongRow* row) {
    const std::uint32_t slot = slotOf(row);
    if (row == lastMade_)
        lastMade_ = nullptr;
    row->~SongRow();
    freeSlots_.push_back(slot);
}

// `hash` must be hashOf(key). Entries still waiting from a fresh fill are put into the index
// first, so they are found as well.
SongRow* ListView::findHashed(std::string_view key, std::uint32_t hash) const {
    settleKeys();
    if (index_.empty())
        return nullptr;
    const std::size_t mask = index_.size() - 1;
    // Walks on from the hash's place, wrapping at the end. It stops because the index is kept at
    // most seven eighths full, so there is an empty entry to meet.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexEntry& e = index_[i];
        if (e.slot == kNoSlot)
            return nullptr;
        // The hash stored in the entry is compared first, so a row's memory is visited only when
        // the hashes agree.
        if (e.hash == hash) {
            SongRow* row = slotRow(e.slot);
            if (row->keyEquals(key))
                return row;
        }
    }
}

SongRow* ListView::find(std::string_view key) const {
    // Rows without a key are not in the index, so an empty key finds none of them.
    if (key.empty())
        return nullptr;
    return findHashed(key, hashOf(key));
}

// `size` must be a power of two, as places are taken with a mask. The hashes are kept in the
// entries, so moving them visits no row.
void ListView::growIndex(std::size_t size) const {
    std::vector<IndexEntry> old(size, IndexEntry{0, kNoSlot});
    old.swap(index_);
    const std::size_t mask = index_.size() - 1;
    for (const IndexEntry& e : old) {
        if (e.slot == kNoSlot)
            continue;
        std::size_t i = e.hash & mask;
        while (index_[i].slot != kNoSlot)
            i = (i + 1) & mask;
        index_[i] = e;
    }
}

void ListView::makeRoomFor(std::size_t keys) const {
    // Full to seven eighths at most: probes stay short and the table small.
    std::size_t size = std::max<std::size_t>(16, index_.size());
    // 16 places take 14 keys (14 * 8 = 112 = 16 * 7); the fifteenth makes it 32. The index never
    // shrinks here.
    while (keys * 8 > size * 7)
        size *= 2;
    if (size > index_.size())
        growIndex(size);
}

// Takes the first empty place of the run. Room must have been made before, and whether the key is
// new is for the caller to know.
void ListView::placeEntry(IndexEntry entry) const {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = entry.hash & mask;
    while (index_[i].slot != kNoSlot)
        i = (i + 1) & mask;
    index_[i] = entry;
    ++keyed_;
}

// The row's `keyHash_` must already be that of its new key. Waiting entries are settled first,
// because `keyed_` does not count them.
void ListView::indexInsert(const SongRow* row, std::uint32_t slot) {
    settleKeys();
    makeRoomFor(keyed_ + 1);
    placeEntry({row->keyHash_, slot});
}

void ListView::settleKeys() const {
    if (freshEntries_.empty())
        return;
    std::vector<IndexEntry> fresh;
    fresh.swap(freshEntries_);
    makeRoomFor(keyed_ + fresh.size());
    // In the order of their places in the index, so that placing them walks the index once from end to
    // end instead of visiting a page of it at random for every key.
    const std::size_t mask = index_.size() - 1;
    const int bits = std::countr_zero(index_.size());
    // Sorts into at most 4096 groups of neighbouring places: an index of 131,072 has 17 bits, so
    // the shift is 5 and a group covers 32 places. Up to 4096 places, each is its own group.
    const int shift = std::max(0, bits - 12);
    std::vector<std::uint32_t> starts((mask >> shift) + 2, 0);
    // Each group is counted one place further on, so that after the sums `starts[g]` is where
    // group g begins.
    for (const IndexEntry& e : fresh)
        ++starts[((e.hash & mask) >> shift) + 1];
    for (std::size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    std::vector<IndexEntry> ordered(fresh.size());
    // Taking the place moves the group's start on, so entries of one group keep the order they
    // came in.
    for (const IndexEntry& e : fresh)
        ordered[starts[(e.hash & mask) >> shift]++] = e;
    for (const IndexEntry& e : ordered)
        placeEntry(e);
}

// Searches by the row's stored hash, so this has to run before `keyHash_` changes. A slot that is
// not in the index is left without effect.
void ListView::indexErase(const SongRow* row, std::uint32_t slot) {
    settleKeys();
    const std::size_t mask = index_.size() - 1;
    std::size_t i = row->keyHash_ & mask;
    while (index_[i].slot != slot) {
        if (index_[i].slot == kNoSlot)
            return;
        i = (i + 1) & mask;
    }
    // Later entries of the run move back into the gap where their probe would pass it, so no lookup
    // stops short.
    for (std::size_t j = (i + 1) & mask; index_[j].slot != kNoSlot; j = (j + 1) & mask) {
        const std::size_t home = index_[j].hash & mask;
        // With the gap at 5 and an entry at 7, a home of 4 means its probe crosses the gap, so it
        // moves; a home of 6 starts behind the gap and stays. The second form is for a run that
        // wraps: gap 14, entry 1 of 16, where home 13 moves and home 15 or 0 stays.
        const bool passesGap = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (passesGap) {
            index_[i] = index_[j];
            // The moved entry leaves a gap of its own, which the rest of the run is then checked
            // against.
            i = j;
        }
    }
    index_[i] = {0, kNoSlot};
    --keyed_;
}

// Appends the row, or puts it in its sorted place. The row has only its text at this point, so a
// caller that fills in columns afterwards calls rowChanged to have it filtered and placed by them.
SongRow* ListView::add(std::string text) {
    SongRow* row = make(std::move(text));
    if (filter_)
        row->hidden_ = !filter_(*row);
    // Found before the row enters `rows_`: the search needs the sorted rows alone.
    int place = sorted_ ? sortedPlace(*row) : count();
    notify([&](ListObserver& o) { o.beginInsert(place, place); });
    rows_.insert(rows_.begin() + place, row);
    // The new row and all behind it get their positions here, before the observers hear that the
    // insert is over.
    renumberFrom(place);
    notify([](ListObserver& o) { o.endInsert(); });
    return row;
}

// Puts the row at the given place even in a sorted list; a position out of range goes to the
// nearer end.
SongRow* ListView::insert(int position, std::string text) {
    position = std::clamp(position, 0, count());
    SongRow* row = make(std::move(text));
    if (filter_)
        row->hidden_ = !filter_(*row);
    notify([&](ListObserver& o) { o.beginInsert(position, position); });
    rows_.insert(rows_.begin() + position, row);
    renumberFrom(position);
    notify([](ListObserver& o) { o.endInsert(); });
    return row;
}

// Clears everything in the list that refers to the row, save `rows_` itself. It reads the row's
// key and flags, so it comes before destroy; the selection and current row change without a notice
// of their own.
void ListView::dropFromIndex(SongRow* row) {
    if (row->keyKind() != SongRow::KeyKind::None)
        indexErase(row, slotOf(row));
    if (row->selected_)
        --selectedCount_;
    if (current_ == row)
        current_ = nullptr;
    if (dropHighlight_ == row)
        dropHighlight_ = nullptr;
}

void ListView::remove(SongRow* row) {
    // The hook runs while the row is still whole and in its place. After this method the pointer
    // is dead.
    if (removalHook_)
        removalHook_({row});
    // Taken now, as the row is gone by the time the rest is renumbered.
    const int place = row->pos_;
    notify([&](ListObserver& o) { o.beginRemove(place, place); });
    dropFromIndex(row);
    rows_.erase(rows_.begin() + place);
    destroy(row);
    renumberFrom(place);
    notify([](ListObserver& o) { o.endRemove(); });
}

// Asks `pick` about every row before it removes any, so the test sees the list unchanged. The rows
// that stay keep their order.
void ListView::removeIf(const std::function<bool(const SongRow&)>& pick) {
    std::vector<SongRow*> kept;
    std::vector<SongRow*> gone;
    kept.reserve(rows_.size());
    for (SongRow* row : rows_) {
        if (pick(*row))
            gone.push_back(row);
        else
            kept.push_back(row);
    }
    if (gone.empty())
        return;
    if (removalHook_)
        removalHook_(gone);
    // Removal of scattered rows is one refresh for the views, not one notice per row.
    notify([](ListObserver& o) { o.freeze(); });
    for (SongRow* row : gone) {
        dropFromIndex(row);
        destroy(row);
    }
    // Until here `rows_` still holds pointers to destroyed rows, so the thaw comes only after the
    // swap and the new positions.
    rows_.swap(kept);
    renumberFrom(0);
    notify([](ListObserver& o) { o.thaw(); });
}

// `rows` is the total the list is to hold, not a number to add.
void ListView::reserve(std::size_t rows) {
    rows_.reserve(rows);
    chunks_.reserve(rows / kChunkRows + 1);
    chunkPlaces_.reserve(rows / kChunkRows + 1);
    makeRoomFor(rows);
}

// Drops all rows and their memory at once instead of one by one, and does not call the removal
// hook. Columns, sort settings, filter and observers stay.
void ListView::clear() {
    notify([](ListObserver& o) { o.freeze(); });
    for (SongRow* row : rows_)
        row->~SongRow();
    rows_.clear();
    chunks_.clear();
    chunkPlaces_.clear();
    freeSlots_.clear();
    slotsUsed_ = 0;
    // New rows may be made at the same address, so the remembered one must not outlive the chunks.
    lastMade_ = nullptr;
    index_.clear();
    keyed_ = 0;
    freshEntries_.clear();
    shownStale_ = true;
    current_ = nullptr;
    dropHighlight_ = nullptr;
    selectedCount_ = 0;
    notify([](ListObserver& o) { o.thaw(); });
}

// Gives the row a key, or takes its key away when `key` is empty. A key that another row holds
// throws before anything is changed, so the row keeps its old one.
void ListView::setKey(SongRow* row, std::string key) {
    const std::uint32_t hash = key.empty() ? 0 : hashOf(key);
    // A Path key follows the row's name: after a rename it already reads as the new key, yet the index
    // holds it under the old one's hash.
    if (row->keyEquals(key) && (key.empty() || row->keyHash_ == hash))
        return;
    if (!key.empty()) {
        const SongRow* other = findHashed(key, hash);
        if (other && other != row)
            throw DuplicateKeyError();
    }
    // Out of the index under the old hash first, then the new hash is set; the other way round the
    // old entry would not be found.
    if (row->keyKind() != SongRow::KeyKind::None)
        indexErase(row, slotOf(row));
    row->setKeyKind(SongRow::KeyKind::None);
    row->keyHash_ = hash;
    if (key.empty())
        return;

    // The keys the program gives are kept as what they are made of: a playlist position as its number, a
    // library row's file as the songs folder (numbered, one string for all rows) and the row's own parts.
    using Kind = SongRow::KeyKind;
    if (const int n = keyNumberOf(key); n >= 0) {
        row->setKeyKind(Kind::Number);
        row->keyNumber_ = n;
    } else {
        // The length of tag, slash, name and ending together. What stands in front of them in the
        // key is taken as the root, which must not be empty.
        const std::size_t own = row->tag.size() + 1 + row->text.size() + FileEnding::kSize;
        if (key.size() > own) {
            const std::string_view root = std::string_view(key).substr(0, key.size() - own);
            std::string_view rest = std::string_view(key).substr(root.size());
            bool fits = true;
            for (const std::string_view piece :
                 {row->tag.view(), std::string_view("/"), std::string_view(row->text), row->ending.view()}) {
                fits = fits && rest.substr(0, piece.size()) == piece;
                rest.remove_prefix(std::min(piece.size(), rest.size()));
            }
            // With the table of roots full the number is -1, and the key is kept whole below like
            // any other text.
            if (const int number = fits ? rootNumber(root) : -1; number >= 0) {
                row->keyNumber_ = number;
                row->setKeyKind(Kind::Path);
            }
        }
        if (row->keyKind() == Kind::None) {
            row->setKeyKind(Kind::Own);
            row->extra().key = std::move(key);
        }
    }
    indexInsert(row, slotOf(row));
}

int ListView::rootNumber(std::string_view root) {
    // Rows of one fill mostly share a root, so the last one is compared first. After a full table
    // `lastRoot_` is -1 and the next call asks again.
    if (lastRoot_ < 0 || keyRoots.at(lastRoot_) != root)
        lastRoot_ = keyRoots.numberOf(std::string(root));
    return lastRoot_;
}

// Keys the row with the root and its own tag, name and ending, which must be set before. In a
// fresh fill the key goes in without a check for duplicates, so there the caller has to give each
// row a different one.
void ListView::setPathKey(SongRow* row, std::string_view root) {
    using Kind = SongRow::KeyKind;
    const int number = rootNumber(root);
    // Outside a fresh fill, with no number for the root, or for a row that has a key already, the
    // whole text goes through setKey and its checks.
    if (freshKeys_ == 0 || number < 0 || row->keyKind() != Kind::None) {
        std::string whole;
        whole.reserve(root.size() + row->tag.size() + 1 + row->text.size() + FileEnding::kSize);
        whole.append(root).append(row->tag.view()).append("/").append(row->text).append(row->ending.view());
        setKey(row, std::move(whole));
        return;
    }
    // A fresh fill's keys are new: no lookup now, the index takes them all at the end. The folder's part
    // of the hash is the same for all its rows: made once a folder.
    if (!prefix_)
        prefix_ = std::make_unique<KeyPrefix>();
    if (number != prefix_->root || row->tag != prefix_->tag) {
        prefix_->root = number;
        prefix_->tag = row->tag;
        prefix_->hash = TextHash();
        prefix_->hash.add(root);
        prefix_->hash.add(row->tag.view());
        prefix_->hash.add("/");
    }
    // Goes on from a copy of the folder's hash. The result must equal hashOf of the whole key; the
    // slash keeps such a key from reading as a numbered one there.
    TextHash h = prefix_->hash;
    h.add(row->text);
    h.add(row->ending.view());
    row->setKeyKind(Kind::Path);
    row->keyNumber_ = number;
    row->keyHash_ = indexHash(h);
    freshEntries_.push_back({row->keyHash_, slotOf(row)});
}

// Takes effect only on an empty list, where no older key can clash. Calls nest; on a list with
// rows and no open fill it does nothing, and the matching endFreshKeys does nothing either.
void ListView::beginFreshKeys() {
    if (freshKeys_ > 0 || empty())
        ++freshKeys_;
}

void ListView::endFreshKeys() {
    if (freshKeys_ > 0 && --freshKeys_ == 0)
        settleKeys();
}

// Does what setKey does for "Key" + number without making the text. A number that another row
// still holds throws, so two rows cannot swap numbers directly: one of them has to give up its key
// first.
void ListView::setKeyNumber(SongRow* row, int number) {
    if (number < 0) {
        // keyNumberOf takes no sign, so a negative number is kept as text.
        setKey(row, std::string(kKeyPrefix) + std::to_string(number));
        return;
    }
    settleKeys();
    const std::uint32_t hash = numberHash(number);
    using Kind = SongRow::KeyKind;
    if (row->keyKind() == Kind::Number && row->keyNumber_ == number)
        return;
    const std::uint32_t slot = slotOf(row);
    // The same walk as in findHashed, but by number and passing over the row's own entry, which
    // may hold this hash.
    for (std::size_t i = index_.empty() ? 0 : hash & (index_.size() - 1); !index_.empty();
         i = (i + 1) & (index_.size() - 1)) {
        const IndexEntry& e = index_[i];
        if (e.slot == kNoSlot)
            break;
        if (e.hash == hash && e.slot != slot) {
            const SongRow* other = slotRow(e.slot);
            if (other->keyKind() == Kind::Number && other->keyNumber_ == number)
                throw DuplicateKeyError();
        }
    }
    // As in setKey, the old entry goes while the old hash is still in the row.
    if (row->keyKind() != Kind::None)
        indexErase(row, slot);
    row->setKeyKind(Kind::Number);
    row->keyNumber_ = number;
    row->keyHash_ = hash;
    indexInsert(row, slot);
}

// To be called after a row's contents changed: it filters the row again, moves it to its sorted
// place and tells the views to redraw it.
void ListView::rowChanged(SongRow* row) {
    // While Arrivals is alive sorting is off, so an older row that changed is noted here and
    // placed when it ends. The same row may be noted more than once.
    if (holdFrom_ >= 0 && row->pos_ < holdFrom_)
        held_.push_back(row);
    if (filter_ && applyFilter(*row)) {
        // The shown rows differ by one: the views take them afresh.
        notify([](ListObserver& o) { o.freeze(); });
        notify([](ListObserver& o) { o.thaw(); });
    }
    if (sorted_) {
        const int from = row->pos_;
        // The row is taken out for the search, since its new value may break the order the search
        // relies on. It then goes back to its old place, so observers get beginMove while the list
        // still looks as before.
        rows_.erase(rows_.begin() + from);
        // A place among the other rows, so it is also the row's final position after the move.
        const int to = sortedPlace(*row);
        rows_.insert(rows_.begin() + from, row);
        if (to != from) {
            notify([&](ListObserver& o) { o.beginMove(from, to); });
            rows_.erase(rows_.begin() + from);
            rows_.insert(rows_.begin() + to, row);
            renumberFrom(std::min(from, to));
            notify([](ListObserver& o) { o.endMove(); });
        }
    }
    notify([&](ListObserver& o) { o.rowChanged(row->pos_); });
}

// A hidden row cannot be selected, but it can be deselected. `selectedCount_` moves with the flag,
// so a call that changes nothing has to end early.
void ListView::setSelected(SongRow* row, bool selected) {
    if (row->selected_ == selected || (selected && row->hidden_))
        return;
    row->selected_ = selected;
    selectedCount_ += selected ? 1 : -1;
    notify([](ListObserver& o) { o.selectionChanged(); });
}

void ListView::selectAll() {
    int selected = 0;
    for (SongRow* row : rows_) {
        // Hidden rows come out deselected, even if the flag was set before.
        row->selected_ = !row->hidden_;
        selected += row->selected_ ? 1 : 0;
    }
    selectedCount_ = selected;
    notify([](ListObserver& o) { o.selectionChanged(); });
}

void ListView::clearSelection() {
    for (SongRow* row : rows_)
        row->selected_ = false;
    selectedCount_ = 0;
    notify([](ListObserver& o) { o.selectionChanged(); });
}

void ListView::invertSelection() {
    int selected = 0;
    for (SongRow* row : rows_) {
        // A hidden row ends up deselected instead of inverted.
        row->selected_ = !row->selected_ && !row->hidden_;
        selected += row->selected_ ? 1 : 0;
    }
    selectedCount_ = selected;
    notify([](ListObserver& o) { o.selectionChanged(); });
}

// In displayed order, not in the order the rows were selected.
std::vector<SongRow*> ListView::selectedRows() const {
    std::vector<SongRow*> out;
    out.reserve(static_cast<std::size_t>(selectedCount_));
    for (SongRow* row : rows_)
        if (row->selected_)
            out.push_back(row);
    return out;
}

// Null clears the current row; a hidden row is refused and the old one stays.
void ListView::setCurrent(SongRow* row) {
    if (current_ == row || (row && row->hidden_))
        return;
    current_ = row;
    notify([](ListObserver& o) { o.currentChanged(); });
}

void ListView::ensureVisible(const SongRow* row) {
    if (row)
        notify([&](ListObserver& o) { o.ensureVisible(row->pos_); });
}

void ListView::setDropHighlight(SongRow* row) {
    if (dropHighlight_ == row)
        return;
    SongRow* old = dropHighlight_;
    // Set before the notices, so a view that asks during either redraw gets the new row.
    dropHighlight_ = row;
    if (old)
        notify([&](ListObserver& o) { o.rowChanged(old->pos_); });
    if (row)
        notify([&](ListObserver& o) { o.rowChanged(row->pos_); });
}

// Turning sorting off leaves the rows where they stand; only turning it on moves them.
void ListView::setSorted(bool on) {
    if (sorted_ == on)
        return;
    sorted_ = on;
    if (on)
        sortRows();
    notify([](ListObserver& o) { o.arrangementChanged(); });
}

void ListView::setSortKey(int column) {
    if (sortKey_ == column)
        return;
    sortKey_ = column;
    if (sorted_)
        sortRows();
    notify([](ListObserver& o) { o.arrangementChanged(); });
}

// 0 is ascending, any other value descending.
void ListView::setSortOrder(int order) {
    if (sortOrder_ == order)
        return;
    sortOrder_ = order;
    if (sorted_)
        sortRows();
    notify([](ListObserver& o) { o.arrangementChanged(); });
}

// Does not sort again: the rows keep their places until the next sort.
void ListView::setCollator(Collator collator) {
    collator_ = std::move(collator);
}

// An empty filter shows all rows again. Rows that come back stay deselected, and however many rows
// lose their selection, it is announced once, after the views have taken the new rows.
void ListView::setFilter(RowFilter keep) {
    if (!filter_ && !keep)
        return;
    filter_ = std::move(keep);
    bool selectionLost = false;
    bool currentLost = false;
    for (SongRow* row : rows_) {
        const bool wasSelected = row->selected_;
        const bool wasCurrent = row == current_;
        if (filter_)
            applyFilter(*row);
        else
            row->hidden_ = false;
        selectionLost |= wasSelected && !row->selected_;
        currentLost |= wasCurrent && current_ != row;
    }
    // Needed even when no row changed, because with a filter the shown rows are read from `shown_`
    // instead of `rows_`.
    shownStale_ = true;
    notify([](ListObserver& o) { o.freeze(); });
    notify([](ListObserver& o) { o.thaw(); });
    if (selectionLost)
        notify([](ListObserver& o) { o.selectionChanged(); });
    if (currentLost)
        notify([](ListObserver& o) { o.currentChanged(); });
}

// Tests one row and returns whether it came or went. A row that is hidden loses its selection and
// stops being current. The notices are left to the caller, and a filter must be set.
bool ListView::applyFilter(SongRow& row) {
    const bool hide = !filter_(row);
    if (hide == row.hidden_)
        return false;
    row.hidden_ = hide;
    shownStale_ = true;
    if (hide) {
        if (row.selected_) {
            row.selected_ = false;
            --selectedCount_;
        }
        if (current_ == &row)
            current_ = nullptr;
    }
    return true;
}

// Runs when the shown rows are asked for, so many changes in a row cost one pass.
void ListView::rebuildShown() const {
    if (!shownStale_)
        return;
    shown_.clear();
    for (SongRow* row : rows_)
        if (!row->hidden_)
            shown_.push_back(row);
    shownStale_ = false;
}

int ListView::shownCount() const {
    if (!filter_)
        return count();
    rebuildShown();
    return static_cast<int>(shown_.size());
}

SongRow* ListView::shownAt(int index) const {
    if (!filter_)
        return at(index);
    rebuildShown();
    return shown_.at(static_cast<std::size_t>(index));
}

// The row's place among the shown rows, or -1 when it is hidden. Without a filter this is its
// position.
int ListView::shownIndex(const SongRow* row) const {
    if (!filter_)
        return row->pos_;
    if (row->hidden_)
        return -1;
    rebuildShown();
    // The shown rows stand in displayed order, so their positions rise.
    auto it = std::lower_bound(shown_.begin(), shown_.end(), row->pos_,
                               [](const SongRow* r, int pos) { return r->pos_ < pos; });
    return it != shown_.end() && *it == row ? static_cast<int>(it - shown_.begin()) : -1;
}

// Calls nest. The freeze is sent before the count rises, as notify is silent from then on;
// endUpdate sends the thaw after the count is back at 0.
void ListView::beginUpdate() {
    if (updating_ == 0)
        notify([](ListObserver& o) { o.freeze(); });
    ++updating_;
}

void ListView::endUpdate() {
    if (--updating_ == 0)
        notify([](ListObserver& o) { o.thaw(); });
}

Connection ListView::addObserver(ListObserver* observer) {
    return observers_.add(observer);
}

// Call it after every change to `rows_`, with the first position that moved: `pos_` and the shown
// rows depend on it.
void ListView::renumberFrom(int position) {
    shownStale_ = true;
    for (int i = position; i < count(); ++i)
        rows_[static_cast<std::size_t>(i)]->pos_ = i;
}

// Reduces a row to what its column is compared by. A text's collation key is appended to `keys`
// and noted as offset and size, because the buffer may move when it grows; the value means nothing
// without that buffer.
ListView::SortValue ListView::sortValue(const SongRow& row, std::string& keys) const {
    // A sort column the list does not have orders every row alike, as empty text.
    const bool inRange = sortKey_ >= 0 && sortKey_ < static_cast<int>(columns_.size());
    const SortKind kind = inRange ? columns_[static_cast<std::size_t>(sortKey_)].sort : SortKind::Text;
    SortValue value;
    const std::string text = inRange ? row.columnText(sortKey_) : std::string();
    switch (kind) {
    case SortKind::Text: {
        const std::string key = collator_(text);
        value.offset = static_cast<std::uint32_t>(keys.size());
        value.size = static_cast<std::uint32_t>(key.size());
        keys += key;
        break;
    }
    case SortKind::Duration:
        value.number = durationValue(text);
        break;
    case SortKind::Number:
        value.number = digitsValue(text);
        break;
    }
    return value;
}

// Compares numbers first, then keys. Descending swaps the two sides instead of negating the
// result, so equal values come before each other in neither direction.
bool ListView::comesBefore(const SortValue& a, std::string_view aKeys, const SortValue& b,
                           std::string_view bKeys) const {
    const std::string_view x = aKeys.substr(a.offset, a.size);
    const std::string_view y = bKeys.substr(b.offset, b.size);
    if (sortOrder_ == 0)
        return a.number != b.number ? a.number < b.number : x < y;
    return a.number != b.number ? b.number < a.number : y < x;
}

// Turns sorting off while rows arrive, so that add appends them instead of searching a place for
// each. Rows in front of `from_` count as sorted; changes to them are held back.
ListView::Arrivals::Arrivals(ListView& list) : list_(list), sorted_(list.sorted_), from_(list.count()) {
    list_.sorted_ = false;
    list_.holdFrom_ = from_;
}

// Restores sorting and merges what arrived in one step. In a list that was not sorted the rows
// stay where they were appended.
ListView::Arrivals::~Arrivals() {
    list_.sorted_ = sorted_;
    list_.holdFrom_ = -1;
    std::vector<SongRow*> held = std::move(list_.held_);
    list_.held_.clear();
    if (!sorted_)
        return;
    int from = from_;
    if (!held.empty()) {
        // The changed rows leave their places and arrive again, after the new ones' own.
        std::sort(held.begin(), held.end(),
                  [](const SongRow* a, const SongRow* b) { return a->pos_ < b->pos_; });
        // Sorted by position, repeats of a row stand next to each other, so unique drops them.
        held.erase(std::unique(held.begin(), held.end()), held.end());
        std::vector<SongRow*> rows;
        rows.reserve(list_.rows_.size());
        std::size_t next = 0;
        // With A B C D sorted, E F new, and C and A changed, this keeps B D; then A C and E F are
        // put behind them, and the merge starts from 2.
        for (int i = 0; i < from_; ++i) {
            SongRow* row = list_.rows_[static_cast<std::size_t>(i)];
            if (next < held.size() && held[next] == row)
                ++next;
            else
                rows.push_back(row);
        }
        from = static_cast<int>(rows.size());
        rows.insert(rows.end(), held.begin(), held.end());
        rows.insert(rows.end(), list_.rows_.begin() + from_, list_.rows_.end());
        list_.rows_.swap(rows);
    }
    if (list_.count() > from)
        list_.mergeArrivals(from);
}

// Merges the rows from `from` on into the sorted ones in front of it. Only the arrivals are
// sorted; the result is built aside, so `rows_` stays as the observers know it until beginReorder.
void ListView::mergeArrivals(int from) {
    const auto n = static_cast<std::size_t>(from);
    const std::size_t k = rows_.size() - n;
    struct Arrival {
        SortValue value;
        SongRow* row;
    };
    std::string arrivalKeys;
    std::vector<Arrival> arrivals;
    arrivals.reserve(k);
    for (std::size_t i = n; i < rows_.size(); ++i)
        arrivals.push_back({sortValue(*rows_[i], arrivalKeys), rows_[i]});
    // Stable, so equal arrivals keep the order in which they came.
    std::stable_sort(arrivals.begin(), arrivals.end(), [&](const Arrival& a, const Arrival& b) {
        return comesBefore(a.value, arrivalKeys, b.value, arrivalKeys);
    });
    // The sorted rows' values are made only where a search looks, each once, at most n of them.
    std::vector<SortValue> values(n);
    std::vector<bool> made(n, false);
    std::string keys;
    auto valueAt = [&](std::size_t i) -> const SortValue& {
        if (!made[i]) {
            values[i] = sortValue(*rows_[i], keys);
            made[i] = true;
        }
        return values[i];
    };
    std::vector<SongRow*> merged;
    merged.reserve(rows_.size());
    std::size_t low = 0;
    for (const Arrival& a : arrivals) {
        // After the last sorted row that does not come after it, as add places one row. Arrivals come in
        // order, so the search gallops on from the last place: it looks at about k log(n / k) rows.
        const auto before = [&](std::size_t i) {
            const SortValue& there = valueAt(i); // before the keys are viewed: it may add to them
            return comesBefore(a.value, arrivalKeys, there, keys);
        };
        std::size_t lo = low;
        std::size_t hi = n;
        // Looks at a growing distance: from 0 it tries rows 0, 2, 6 and 14. If row 6 is the first
        // that comes after the arrival, the place lies from 3 to 6, and the loop below halves
        // that.
        for (std::size_t step = 1; lo + step - 1 < n; step *= 2) {
            if (before(lo + step - 1)) {
                hi = lo + step - 1;
                break;
            }
            lo += step;
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (before(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        // All sorted rows between the last arrival's place and this one go in front of it in one
        // piece.
        merged.insert(merged.end(), rows_.begin() + static_cast<std::ptrdiff_t>(low),
                      rows_.begin() + static_cast<std::ptrdiff_t>(lo));
        merged.push_back(a.row);
        low = lo;
    }
    merged.insert(merged.end(), rows_.begin() + static_cast<std::ptrdiff_t>(low),
                  rows_.begin() + static_cast<std::ptrdiff_t>(n));
    notify([](ListObserver& o) { o.beginReorder(); });
    rows_.swap(merged);
    renumberFrom(0);
    notify([](ListObserver& o) { o.endReorder(); });
}

// Finds where a row belongs among rows that are already sorted by the current column, order and
// collator; the row itself must not be among them. A value is made anew for each row the search
// looks at.
int ListView::sortedPlace(const SongRow& row) const {
    std::string keys;
    const SortValue v = sortValue(row, keys);
    const std::string_view key(keys);
    // After the last row that does not order after it, so equal rows keep their arrival order.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), &row, [&](const SongRow*, const SongRow* element) {
        std::string other;
        const SortValue e = sortValue(*element, other);
        // For descending order the two sides are swapped, as in comesBefore, so the search still
        // stops behind the equal rows.
        const bool ascending = sortOrder_ == 0;
        const double x = ascending ? v.number : e.number;
        const double y = ascending ? e.number : v.number;
        if (x != y)
            return x < y;
        return ascending ? key < std::string_view(other) : std::string_view(other) < key;
    });
    return static_cast<int>(it - rows_.begin());
}

void ListView::sortRows() {
    notify([](ListObserver& o) { o.beginReorder(); });
    // The sort values are made once a row, for this sort only, and copied into contiguous arrays (text
    // keys into one buffer, their first bytes inline) so that the comparisons stay in cache instead of
    // visiting a row per comparison. A shared name (an artist's, a category's) gets one collation key for
    // all its rows; a song's numbers are taken as numbers. Rows are scattered in memory: touching them is the
    // cost here, so they are fetched ahead of use.
    struct Entry {
        double number;
        std::uint64_t head; // the key's first 8 bytes, big-endian, zero-padded
        std::uint32_t offset;
        std::uint32_t size;
        SongRow* row;
    };
    // How many rows ahead of the one in use memory is fetched.
    constexpr std::size_t kAhead = 16;
    const std::size_t n = rows_.size();
    const bool inRange = sortKey_ >= 0 && sortKey_ < static_cast<int>(columns_.size());
    const SortKind kind = inRange ? columns_[static_cast<std::size_t>(sortKey_)].sort : SortKind::Text;
    std::vector<Entry> entries;
    entries.reserve(n);
    std::string keys;
    std::unordered_map<const void*, SortValue> shared;
    int lastNumbers = -1;
    bool separatorHasDigit = false;

    // The value a song's column gives without making its text; false where only the text tells.
    auto songValue = [&](const SongRow& row, SortValue& value) {
        // Column 0 is the row's own text and not shared, so it goes through sortValue like the
        // cells of rows that are no songs.
        if (row.cells() != SongRow::Cells::Song || sortKey_ <= 0)
            return false;
        int cell = sortKey_;
        if (row.withOrder_) {
            if (cell == 1) {
                // A negative order number is left to its text, where digitsValue skips the sign;
                // both ways must order rows alike.
                if (kind != SortKind::Number || row.order_ < 0)
                    return false;
                value.number = row.order_;
                return true;
            }
            --cell;
        }
        switch (cell) {
        case 1:
        case 2:
        case 4: {
            if (kind != SortKind::Text)
                return false;
            const SharedText& name = cell == 1 ? row.artist_ : cell == 2 ? row.album_ : row.category_;
            // Rows that share the name find the first one's key here; the collator runs once a
            // name instead of once a row.
            auto [it, added] = shared.try_emplace(name.identity());
            if (added) {
                const std::string key = collator_(name.str());
                it->second.offset = static_cast<std::uint32_t>(keys.size());
                it->second.size = static_cast<std::uint32_t>(key.size());
                keys += key;
            }
            value = it->second;
            return true;
        }
        case 3: {
            // As shown: rows that show the same length keep their order.
            const long long seconds = row.lengthSeconds();
            if (kind != SortKind::Duration || seconds < 0)
                return false;
            value.number = static_cast<double>(seconds);
            return true;
        }
        case 5: {
            if (kind != SortKind::Number)
                return false;
            // Rows with the same number share a separator, so it is looked at again only when the
            // number changes.
            if (row.numbers_ != lastNumbers) {
                lastNumbers = row.numbers_;
                separatorHasDigit = hasDigit(row.separator().view());
            }
            // A digit in the separator would be read as part of the shown number, so only the text
            // gives the right value then.
            if (separatorHasDigit)
                return false;
            const long long kb = roundedKilobytes(row.fileSize());
            // -1 is what digitsValue gives for a text without digits, so these rows order with the
            // ones that show no number.
            value.number = kb <= 0 ? -1 : static_cast<double>(kb);
            return true;
        }
        default:
            return false;
        }
    };

    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            prefetch(rows_[i + kAhead]);
        SongRow* row = rows_[i];
        SortValue v;
        if (!songValue(*row, v))
            v = sortValue(*row, keys);
        entries.push_back(Entry{v.number, 0, v.offset, v.size, row});
    }
    // Taken only now that all keys are in the buffer: an append could have moved it.
    const char* base = keys.data();
    for (Entry& e : entries)
        for (std::size_t k = 0; k < 8 && k < e.size; ++k)
            e.head |= std::uint64_t(static_cast<unsigned char>(base[e.offset + k])) << (56 - 8 * k);
    auto less = [base](const Entry& x, const Entry& y) {
        if (x.number != y.number)
            return x.number < y.number;
        if (x.head != y.head)
            return x.head < y.head;
        // With equal heads and a key of at most 8 bytes, any difference left is in length: "ab"
        // and "ab" with a zero byte behind it have the same head, and the shorter comes first.
        if (x.size <= 8 || y.size <= 8)
            return x.size < y.size;
        return std::string_view(base + x.offset, x.size) < std::string_view(base + y.offset, y.size);
    };
    if (sortOrder_ == 0)
        std::stable_sort(entries.begin(), entries.end(), less);
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& x, const Entry& y) { return less(y, x); });
    // Positions are set here directly, without renumberFrom, so the shown rows must be marked
    // stale as well.
    shownStale_ = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            prefetch(entries[i + kAhead].row);
        rows_[i] = entries[i].row;
        rows_[i]->pos_ = static_cast<int>(i);
    }
    notify([](ListObserver& o) { o.endReorder(); });
}

} // namespace tunedeck
