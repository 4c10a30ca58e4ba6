#include "models/ListView.h"

#include "util/Prefetch.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_set>

namespace tunedeck {

namespace {

std::string foldCase(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

double durationSeconds(const std::string& text) {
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

double digitsValue(const std::string& text) {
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

} // namespace

ListView::ListView(std::vector<Column> columns) : columns_(std::move(columns)), collator_(foldCase) {}

template <class F> void ListView::notify(F f) const {
    if (updating_ > 0)
        return;
    observers_.forEach([&](ListObserver* o) { f(*o); });
}

SongRow* ListView::find(std::string_view key) const {
    return index_.find(key);
}

SongRow* ListView::add(std::string text) {
    auto owned = std::make_unique<SongRow>();
    owned->text = std::move(text);
    SongRow* row = owned.get();
    if (filter_)
        row->hidden_ = !filter_(*row);
    int place = sorted_ ? sortedPlace(*row) : count();
    notify([&](ListObserver& o) { o.beginInsert(place, place); });
    owned_.push_back(std::move(owned));
    rows_.insert(rows_.begin() + place, row);
    renumberFrom(place);
    notify([](ListObserver& o) { o.endInsert(); });
    return row;
}

SongRow* ListView::insert(int position, std::string text) {
    position = std::clamp(position, 0, count());
    auto owned = std::make_unique<SongRow>();
    owned->text = std::move(text);
    SongRow* row = owned.get();
    if (filter_)
        row->hidden_ = !filter_(*row);
    notify([&](ListObserver& o) { o.beginInsert(position, position); });
    owned_.push_back(std::move(owned));
    rows_.insert(rows_.begin() + position, row);
    renumberFrom(position);
    notify([](ListObserver& o) { o.endInsert(); });
    return row;
}

void ListView::dropFromIndex(SongRow* row) {
    if (!row->key_.empty())
        index_.erase(row->key_, row);
    if (row->selected_)
        --selectedCount_;
    if (current_ == row)
        current_ = nullptr;
    if (dropHighlight_ == row)
        dropHighlight_ = nullptr;
}

void ListView::remove(SongRow* row) {
    if (removalHook_)
        removalHook_({row});
    const int place = row->pos_;
    notify([&](ListObserver& o) { o.beginRemove(place, place); });
    dropFromIndex(row);
    rows_.erase(rows_.begin() + place);
    auto it = std::find_if(owned_.begin(), owned_.end(), [row](const auto& p) { return p.get() == row; });
    // Swap-and-pop: the ownership vector's order means nothing.
    std::iter_swap(it, owned_.end() - 1);
    owned_.pop_back();
    renumberFrom(place);
    notify([](ListObserver& o) { o.endRemove(); });
}

void ListView::removeIf(const std::function<bool(const SongRow&)>& pick) {
    std::vector<SongRow*> kept;
    std::unordered_set<SongRow*> gone;
    kept.reserve(rows_.size());
    for (SongRow* row : rows_) {
        if (pick(*row))
            gone.insert(row);
        else
            kept.push_back(row);
    }
    if (gone.empty())
        return;
    if (removalHook_) {
        std::vector<SongRow*> leaving;
        leaving.reserve(gone.size());
        for (SongRow* row : rows_)
            if (gone.count(row) != 0)
                leaving.push_back(row);
        removalHook_(leaving);
    }
    // Removal of scattered rows is one refresh for the views, not one notice per row.
    notify([](ListObserver& o) { o.freeze(); });
    for (SongRow* row : gone)
        dropFromIndex(row);
    rows_.swap(kept);
    std::erase_if(owned_, [&](const auto& p) { return gone.count(p.get()) != 0; });
    renumberFrom(0);
    notify([](ListObserver& o) { o.thaw(); });
}

void ListView::reserve(std::size_t rows) {
    rows_.reserve(rows);
    owned_.reserve(rows);
    index_.reserve(rows);
}

void ListView::clear() {
    notify([](ListObserver& o) { o.freeze(); });
    rows_.clear();
    owned_.clear();
    index_.clear();
    shownStale_ = true;
    current_ = nullptr;
    dropHighlight_ = nullptr;
    selectedCount_ = 0;
    notify([](ListObserver& o) { o.thaw(); });
}

void ListView::setKey(SongRow* row, std::string key) {
    if (key == row->key_)
        return;
    if (!key.empty() && index_.find(key) != nullptr)
        throw DuplicateKeyError();
    if (!row->key_.empty())
        index_.erase(row->key_, row);
    row->key_ = std::move(key);
    if (!row->key_.empty())
        index_.insert(row);
}

void ListView::rowChanged(SongRow* row) {
    row->cacheColumn_ = -1;
    if (filter_ && applyFilter(*row)) {
        // The shown rows differ by one: the views take them afresh.
        notify([](ListObserver& o) { o.freeze(); });
        notify([](ListObserver& o) { o.thaw(); });
    }
    if (sorted_) {
        const int from = row->pos_;
        rows_.erase(rows_.begin() + from);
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
        row->selected_ = !row->selected_ && !row->hidden_;
        selected += row->selected_ ? 1 : 0;
    }
    selectedCount_ = selected;
    notify([](ListObserver& o) { o.selectionChanged(); });
}

std::vector<SongRow*> ListView::selectedRows() const {
    std::vector<SongRow*> out;
    out.reserve(static_cast<std::size_t>(selectedCount_));
    for (SongRow* row : rows_)
        if (row->selected_)
            out.push_back(row);
    return out;
}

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
    dropHighlight_ = row;
    if (old)
        notify([&](ListObserver& o) { o.rowChanged(old->pos_); });
    if (row)
        notify([&](ListObserver& o) { o.rowChanged(row->pos_); });
}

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

void ListView::setSortOrder(int order) {
    if (sortOrder_ == order)
        return;
    sortOrder_ = order;
    if (sorted_)
        sortRows();
    notify([](ListObserver& o) { o.arrangementChanged(); });
}

void ListView::setCollator(Collator collator) {
    collator_ = std::move(collator);
    for (auto& row : owned_)
        row->cacheColumn_ = -1;
}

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
    shownStale_ = true;
    notify([](ListObserver& o) { o.freeze(); });
    notify([](ListObserver& o) { o.thaw(); });
    if (selectionLost)
        notify([](ListObserver& o) { o.selectionChanged(); });
    if (currentLost)
        notify([](ListObserver& o) { o.currentChanged(); });
}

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

void ListView::renumberFrom(int position) {
    shownStale_ = true;
    for (int i = position; i < count(); ++i)
        rows_[static_cast<std::size_t>(i)]->pos_ = i;
}

void ListView::prepareSortValue(SongRow& row) const {
    if (row.cacheColumn_ == sortKey_)
        return;
    // A sort column the list does not have orders every row alike, as empty text.
    static const std::string none;
    const bool inRange = sortKey_ >= 0 && sortKey_ < static_cast<int>(columns_.size());
    const SortKind kind = inRange ? columns_[static_cast<std::size_t>(sortKey_)].sort : SortKind::Text;
    const std::string& text = inRange ? row.columnText(sortKey_) : none;
    row.cacheText_.clear();
    row.cacheNumber_ = 0;
    switch (kind) {
    case SortKind::Text:
        row.cacheText_ = collator_(text);
        break;
    case SortKind::Duration:
        row.cacheNumber_ = durationSeconds(text);
        break;
    case SortKind::Number:
        row.cacheNumber_ = digitsValue(text);
        break;
    }
    row.cacheColumn_ = sortKey_;
}

bool ListView::before(const SongRow& a, const SongRow& b) const {
    const SongRow& x = sortOrder_ == 0 ? a : b;
    const SongRow& y = sortOrder_ == 0 ? b : a;
    if (x.cacheNumber_ != y.cacheNumber_)
        return x.cacheNumber_ < y.cacheNumber_;
    return x.cacheText_ < y.cacheText_;
}

int ListView::sortedPlace(const SongRow& row) const {
    auto& r = const_cast<SongRow&>(row);
    prepareSortValue(r);
    // After the last row that does not order after it, so equal rows keep their arrival order.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), &r, [this](SongRow* value, SongRow* element) {
        prepareSortValue(*element);
        return before(*value, *element);
    });
    return static_cast<int>(it - rows_.begin());
}

void ListView::sortRows() {
    notify([](ListObserver& o) { o.beginReorder(); });
    // The sort values are copied into contiguous arrays (text keys into one buffer, their first bytes inline)
    // so that the comparisons stay in cache instead of visiting a row per comparison. Rows are scattered in
    // memory: touching them is the cost here, so they are fetched ahead of use.
    struct Entry {
        double number;
        std::uint64_t head; // the key's first 8 bytes, big-endian, zero-padded
        std::uint32_t offset;
        std::uint32_t size;
        SongRow* row;
    };
    constexpr std::size_t kAhead = 16;
    const std::size_t n = rows_.size();
    std::vector<Entry> entries;
    entries.reserve(n);
    std::string keys;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            prefetch(rows_[i + kAhead]);
        SongRow* row = rows_[i];
        prepareSortValue(*row);
        const std::string& t = row->cacheText_;
        Entry e{row->cacheNumber_, 0, static_cast<std::uint32_t>(keys.size()),
                static_cast<std::uint32_t>(t.size()), row};
        for (std::size_t k = 0; k < 8 && k < t.size(); ++k)
            e.head |= std::uint64_t(static_cast<unsigned char>(t[k])) << (56 - 8 * k);
        if (t.size() > 8)
            keys.append(t);
        entries.push_back(e);
    }
    const char* base = keys.data();
    auto less = [base](const Entry& x, const Entry& y) {
        if (x.number != y.number)
            return x.number < y.number;
        if (x.head != y.head)
            return x.head < y.head;
        if (x.size <= 8 || y.size <= 8)
            return x.size < y.size;
        return std::string_view(base + x.offset, x.size) < std::string_view(base + y.offset, y.size);
    };
    if (sortOrder_ == 0)
        std::stable_sort(entries.begin(), entries.end(), less);
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& x, const Entry& y) { return less(y, x); });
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
