#pragma once

#include "models/Signal.h"

#include "models/DuplicateKeyError.h"
#include "util/SharedText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tunedeck {

class ListView;

// What a playlist row was read from, so that writing the playlist back gives the other player's bytes again:
// the lines kept before the row (comments, blank lines, songs not shown, outside lines), ending with the
// row's own "#EXTINF" lines, then the row's own line, each with its line end. One string for both keeps a
// save of a long playlist to one visit of memory per row.
struct SourceLines {
    std::string bytes;
    std::uint32_t lineStart = 0; // where the row's own line begins; at the end for a row the program added
    std::uint32_t ownInfo = 0;   // bytes right before lineStart that go and move with the row
    std::uint64_t song = 0;      // which song the line was read as (see playlists::songHash)

    std::string_view before() const { return std::string_view(bytes).substr(0, lineStart); }
    std::string_view line() const { return std::string_view(bytes).substr(lineStart); }
};

// A song file's ending as it stands on disk: ".mp3" in any letter case, always four bytes.
class FileEnding {
public:
    static constexpr std::size_t kSize = 4;

    FileEnding() = default;
    FileEnding(std::string_view ending) { assign(ending); }
    FileEnding(const std::string& ending) { assign(ending); }
    FileEnding(const char* ending) { assign(ending); }

    std::string_view view() const { return {bytes_.data(), kSize}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const FileEnding& a, std::string_view b) { return a.view() == b; }
    friend std::string operator+(std::string_view a, const FileEnding& b) {
        return std::string(a) += b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const FileEnding& ending);

private:
    void assign(std::string_view ending);
    std::array<char, kSize> bytes_{'.', 'm', 'p', '3'};
};

// What a song's row shows besides its name, kept as it was found: the levels' names (shared among the rows
// that have them alike), the file's size, its length from its frames, or else the bit rate its length is
// reckoned at. The column texts are made from these when asked, the same each time.
struct SongColumns {
    bool withOrder = false; // the playlist layout: "#" after the name
    int order = 0;          // the number "#" shows
    SharedText artist;
    SharedText album;
    SharedText category;
    long long size = 0;
    int bitRate = 0;           // never 0
    long long hundredths = -1; // the length from the song's frames, in hundredths of a second (cut, not
                               // rounded); below 0: size at bitRate
    SharedText thousandsSeparator;
};

// One item of a report-view list: a song. The text is the song name, the tag its category path (shared
// by the rows of a folder); the key is unique within its list. Sub-items count from 1 after the text.
class SongRow {
public:
    static constexpr int kMaxSubItems = 6;

    std::string text;
    SharedText tag;
    // Only for rows of a playlist read from its file; the library list keeps none.
    std::unique_ptr<SourceLines> source;
    // The file's own ending, ".mp3" in whatever letter case it has on disk: a.mp3 and a.MP3 are two songs
    // of the same name.
    FileEnding ending;
    std::uint8_t icon = 1;

    // The file's name in its folder, as the scan read it.
    std::string fileName() const { return text + ending; }

    std::string key() const;
    // The number of a key "Key" + n, as playlist positions are keyed; -1 for any other key.
    int keyNumber() const { return keyKind() == KeyKind::Number ? keyNumber_ : -1; }
    bool selected() const { return selected_; }
    // Left out of the views by the list's filter (a find); a hidden row is never selected or current.
    bool hidden() const { return hidden_; }
    // 0-based place in the list's displayed order.
    int position() const { return pos_; }

    // Throws std::out_of_range outside 1 to kMaxSubItems.
    std::string subItem(int i) const;
    // The texts stand as given from then on: a song's columns become plain texts.
    void setSubItem(int i, std::string value);
    void clearSubItems();
    // Column 0 is the text, column n the n-th sub-item.
    std::string columnText(int column) const { return column == 0 ? text : subItem(column); }
    // The same without a copy where the row holds the text as it stands (the name, a shared name, a plain
    // text); a number's text is made into `scratch`.
    std::string_view columnView(int column, std::string& scratch) const;

    // The columns of a song, made into texts when asked.
    void setSong(SongColumns columns);
    // The number a playlist row's "#" shows. False, changing nothing, for a row that is no song of the
    // playlist layout.
    bool setOrderNumber(int number);
    // The seconds sub-item i shows as a length (durationSeconds of its text), without making the text of
    // a song's Length.
    long long secondsShown(int i) const;
    // The same before a song's own length is rounded to whole seconds.
    double secondsExact(int i) const;

private:
    friend class ListView;
    enum class KeyKind : std::uint8_t {
        None,
        Number, // "Key" + keyNumber_
        Path,   // the list's root number keyNumber_, then tag + "/" + text + ending: a library row's file
        Own,    // extra_->key
    };
    enum class Cells : std::uint8_t { None, Song, Texts };
    struct Extra {
        std::string key;
        std::array<std::string, kMaxSubItems> texts{};
    };
    Extra& extra();
    std::string songCell(int i) const;
    // The whole seconds a song's Length shows; -1 for a row whose texts stand as given.
    long long lengthSeconds() const;
    // The length those seconds are rounded from, for totals that do not add up each row's rounding.
    double lengthExact() const;
    bool keyEquals(std::string_view key) const;
    void appendKey(std::string& out) const;
    const std::string& keyRoot() const;
    int bitRate() const;
    const SharedText& separator() const;
    long long fileSize() const { return framesLength_ ? static_cast<long long>(size_ & kSizeMask) : size_; }

    KeyKind keyKind() const { return static_cast<KeyKind>(keyKind_); }
    void setKeyKind(KeyKind kind) { keyKind_ = static_cast<std::uint8_t>(kind) & 3U; }
    Cells cells() const { return static_cast<Cells>(cells_); }
    void setCells(Cells cells) { cells_ = static_cast<std::uint8_t>(cells) & 3U; }

    // Laid out so that a row takes 112 bytes: the library holds one for every song.
    bool selected_ : 1 = false;
    bool hidden_ : 1 = false;
    bool withOrder_ : 1 = false;
    std::uint8_t keyKind_ : 2 = 0;
    std::uint8_t cells_ : 2 = 0;
    bool framesLength_ : 1 = false; // size_ holds the length from the frames above kSizeBits
    std::uint16_t numbers_ = 0;     // the bit rate and separator a song's columns are made with, by number
    SharedText artist_;
    SharedText album_;
    SharedText category_;
    std::unique_ptr<Extra> extra_;
    // The file's size, and with framesLength_ the length's hundredths of a second in the bits above its
    // size's: 256 GiB and 93 hours are far past any song, and the row stays 112 bytes. A file past either
    // keeps the whole size and reckons its length with the bit rate.
    static constexpr int kSizeBits = 38;
    static constexpr long long kSizeMask = (1LL << kSizeBits) - 1;
    static constexpr long long kMaxHundredths = (1LL << (63 - kSizeBits)) - 1;
    long long size_ = 0;
    int order_ = 0;
    int keyNumber_ = 0; // a Number key's number; a Path key's root among the list's roots
    int pos_ = 0;
    std::uint32_t keyHash_ = 0; // of the key the list's index holds it under
};

enum class Align { Left, Right, Centre };

// How a column's texts order when the list is arranged by it.
enum class SortKind {
    Text,     // locale collation, letter case ignored
    Duration, // 4:46, 1:02:05 by seconds
    Number,   // the digits of the text by value: sizes (3,906KB) and order numbers (001)
};

struct Column {
    Column(std::string caption = {}, int twips = 0, Align alignment = Align::Left,
           SortKind kind = SortKind::Text, std::string sampleText = {})
        : header(std::move(caption)), widthTwips(twips), align(alignment), sort(kind),
          sample(std::move(sampleText)) {}

    std::string header;
    int widthTwips = 0;
    Align align = Align::Left;
    SortKind sort = SortKind::Text;
    // A value the column commonly shows, which its default width must hold whole in any font.
    std::string sample;
};

// What a list tells its views. Every begin is followed by its end; positions are 0-based display rows.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    virtual void beginInsert(int /*first*/, int /*last*/) {}
    virtual void endInsert() {}
    virtual void beginRemove(int /*first*/, int /*last*/) {}
    virtual void endRemove() {}
    // One row goes from position `from` to position `to` (its place after the move).
    virtual void beginMove(int /*from*/, int /*to*/) {}
    virtual void endMove() {}
    // Rows are reordered (an arrangement); positions change, rows stay.
    virtual void beginReorder() {}
    virtual void endReorder() {}
    // Bulk filling: between freeze and thaw the list changes without row-level notices.
    virtual void freeze() {}
    virtual void thaw() {}
    virtual void rowChanged(int /*position*/) {}
    virtual void selectionChanged() {}
    virtual void currentChanged() {}
    virtual void arrangementChanged() {}
    // The front end scrolls the row at the position into view.
    virtual void ensureVisible(int /*position*/) {}
};

// A report-view list of song rows in displayed order, with a key index, a selection, a current row, a
// list tag of its own and an arrangement (sorting on or off, sort column, ascending or descending).
class ListView {
public:
    using Collator = std::function<std::string(const std::string&)>;

    explicit ListView(std::vector<Column> columns);
    ~ListView();
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    const std::vector<Column>& columns() const { return columns_; }

    int count() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    // The row at a 0-based displayed position.
    SongRow* at(int position) const { return rows_.at(static_cast<std::size_t>(position)); }
    SongRow* find(std::string_view key) const;
    const std::vector<SongRow*>& rows() const { return rows_; }

    // Adds a row after the last one (or at its sorted place while sorting is on) with the text and no key.
    SongRow* add(std::string text);
    // Inserts a row at a displayed position, used while sorting is off.
    SongRow* insert(int position, std::string text);
    void remove(SongRow* row);
    // Removes every row the predicate picks, in one pass.
    void removeIf(const std::function<bool(const SongRow&)>& pick);
    // For its life the rows added go after the last row and rows changed (rowChanged) stay where they are,
    // however the list is arranged; at its end a sorted list takes them all into their places in one merge.
    // k rows into n then cost a sort of the k and one pass over the n, where k placements would move the n
    // rows k times. Only adds and changes may happen meanwhile.
    class Arrivals {
    public:
        explicit Arrivals(ListView& list);
        ~Arrivals();
        Arrivals(const Arrivals&) = delete;
        Arrivals& operator=(const Arrivals&) = delete;

    private:
        ListView& list_;
        bool sorted_;
        int from_;
    };
    void clear();
    // Room for this many rows (and their keys) without growing, before a long fill.
    void reserve(std::size_t rows);

    // Throws DuplicateKeyError, leaving the row's key as it was, when another row has the key.
    void setKey(SongRow* row, std::string key);
    // setKey(row, root + tag + "/" + text + ending), a library row's file: the key stays the row's parts
    // and follows them. In a fresh fill (FreshKeys) the text is never made.
    void setPathKey(SongRow* row, std::string_view root);
    // While a walk fills an empty list with the keys of files, each made once, the index takes the walk's
    // path keys at the end, in one ordered pass, instead of one scattered visit a row; they are not
    // checked against each other. A lookup meanwhile takes them in first. A list that holds rows when the
    // fill begins checks every key as usual.
    class FreshKeys {
    public:
        explicit FreshKeys(ListView& list) : list_(list) { list_.beginFreshKeys(); }
        ~FreshKeys() { list_.endFreshKeys(); }
        FreshKeys(const FreshKeys&) = delete;
        FreshKeys& operator=(const FreshKeys&) = delete;

    private:
        ListView& list_;
    };
    // setKey(row, "Key" + number), without making the text.
    void setKeyNumber(SongRow* row, int number);
    // Call after changing a row's text, tag or sub-items: tells the views and keeps a sorted list in order.
    void rowChanged(SongRow* row);

    void setSelected(SongRow* row, bool selected);
    void selectAll();
    void clearSelection();
    void invertSelection();
    int selectedCount() const { return selectedCount_; }
    std::vector<SongRow*> selectedRows() const;

    SongRow* current() const { return current_; }
    void setCurrent(SongRow* row);
    void ensureVisible(const SongRow* row);

    // The row drawn as the drop target while a drag passes over the list.
    SongRow* dropHighlight() const { return dropHighlight_; }
    void setDropHighlight(SongRow* row);

    const std::string& listTag() const { return tag_; }
    void setListTag(std::string tag) { tag_ = std::move(tag); }

    bool sorted() const { return sorted_; }
    int sortKey() const { return sortKey_; }
    int sortOrder() const { return sortOrder_; } // 0 ascending, 1 descending
    void setSorted(bool on);
    void setSortKey(int column);
    void setSortOrder(int order);

    void setCollator(Collator collator);

    // A filter hides the rows it says no to, now and as rows are added or changed, until it is taken away
    // (an empty filter). Hidden rows keep their keys and places: positions count every row, the shown
    // rows are counted apart. Selecting skips them; a row that hides loses its selection and the current
    // mark. The views see the shown rows only.
    using RowFilter = std::function<bool(const SongRow&)>;
    void setFilter(RowFilter keep);
    bool filtered() const { return static_cast<bool>(filter_); }
    int shownCount() const;
    SongRow* shownAt(int index) const;
    // The row's place among the shown rows, -1 for a hidden one.
    int shownIndex(const SongRow* row) const;

    // Between these, no row-level notices go out; views see one refresh at the end.
    void beginUpdate();
    void endUpdate();
    // beginUpdate for as long as it lives, so a throw cannot leave the views waiting.
    class Batch {
    public:
        explicit Batch(ListView& list) : list_(list) { list_.beginUpdate(); }
        ~Batch() { list_.endUpdate(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ListView& list_;
    };

    // Told of the rows that are about to leave the list through remove or removeIf, in displayed order,
    // while every row is still there.
    void setRemovalHook(std::function<void(const std::vector<SongRow*>&)> hook) {
        removalHook_ = std::move(hook);
    }

    // The observer hears every change until the returned connection goes.
    Connection addObserver(ListObserver* observer);

private:
    // The sort value of one row: a number, or a collation key in `keys`.
    struct SortValue;
    template <class F> void notify(F f) const;
    SongRow* make(std::string text);
    void destroy(SongRow* row);
    void renumberFrom(int position);
    void sortRows();
    // Places the rows from `from` on, added while sorting was held, among the sorted rows before them.
    void mergeArrivals(int from);
    // Whether a row of value `a` comes before one of value `b` in the list's order (keys in their buffers).
    bool comesBefore(const SortValue& a, std::string_view aKeys, const SortValue& b,
                     std::string_view bKeys) const;
    SortValue sortValue(const SongRow& row, std::string& keys) const;
    int sortedPlace(const SongRow& row) const;
    void dropFromIndex(SongRow* row);
    SongRow* slotRow(std::uint32_t slot) const;
    std::uint32_t slotOf(const SongRow* row) const;
    SongRow* findHashed(std::string_view key, std::uint32_t hash) const;
    void indexInsert(const SongRow* row, std::uint32_t slot);
    void indexErase(const SongRow* row, std::uint32_t slot);
    struct IndexEntry;
    void growIndex(std::size_t size) const;
    void makeRoomFor(std::size_t keys) const;
    void placeEntry(IndexEntry entry) const;
    void settleKeys() const;
    int rootNumber(std::string_view root);
    void beginFreshKeys();
    void endFreshKeys();
    // Hides or shows the row as the filter says; true when that changed.
    bool applyFilter(SongRow& row);
    void rebuildShown() const;

    std::vector<Column> columns_;
    // Rows live in chunks of storage places, a freed place taken again by the next new row. A row finds
    // its place from its address among the chunks' (in address order), so it need not hold it.
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    struct ChunkPlace {
        const std::byte* start;
        std::uint32_t chunk;
    };
    std::vector<ChunkPlace> chunkPlaces_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t slotsUsed_ = 0;
    const SongRow* lastMade_ = nullptr;
    std::uint32_t lastSlot_ = 0;
    std::vector<SongRow*> rows_;
    // The key index: open addressing over (key hash, storage place) pairs, so a lookup touches no row
    // until the hashes match. Keys of a fresh fill wait in freshEntries_ until a lookup or its end.
    struct IndexEntry {
        std::uint32_t hash;
        std::uint32_t slot; // kNoSlot when free
    };
    mutable std::vector<IndexEntry> index_;
    mutable std::size_t keyed_ = 0;
    mutable std::vector<IndexEntry> freshEntries_;
    int freshKeys_ = 0;
    int lastRoot_ = -1; // the songs folder's number last asked for
    struct KeyPrefix;
    std::unique_ptr<KeyPrefix> prefix_; // the hash of the last folder's part of a path key
    ListenerList<ListObserver*> observers_;
    Collator collator_;
    std::function<void(const std::vector<SongRow*>&)> removalHook_;
    RowFilter filter_;
    // The shown rows in displayed order, made again when stale, only while a filter is set.
    mutable std::vector<SongRow*> shown_;
    mutable bool shownStale_ = true;
    SongRow* current_ = nullptr;
    SongRow* dropHighlight_ = nullptr;
    std::string tag_;
    int selectedCount_ = 0;
    bool sorted_ = false;
    int sortKey_ = 0;
    int sortOrder_ = 0;
    int updating_ = 0;
    // While Arrivals lives: the rows before it began, and those of them changed since.
    int holdFrom_ = -1;
    std::vector<SongRow*> held_;
};

} // namespace tunedeck
