/*
 * Answers Qt's item views straight from the core list and turns the list's notices into the signal
 * sequences Qt requires. A change of rows arrives as a begin call and an end call. With no filter
 * on, the pair becomes Qt's own insert, remove or move; under a filter it becomes a reset, and
 * resetting_ tells the end call which kind to close. While frozen_ is set the model reports no
 * rows, though the columns and their headers stay.
 */
#include "views/ListModel.h"

#include "views/Icons.h"

#include <QApplication>
#include <QPalette>

using tunedeck::SongRow;

namespace {

Qt::Alignment alignmentOf(tunedeck::Align align) {
    switch (align) {
    case tunedeck::Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case tunedeck::Align::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case tunedeck::Align::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

// The list is held by reference and must outlive the model. list_ is declared before observing_,
// so it is already bound when addObserver is called through it.
ListModel::ListModel(tunedeck::ListView& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), observing_(list_.addObserver(this)) {}

// The row number is checked against the current count because an index may have been made before
// rows went away. During a filtered change every lookup gives null until the end call.
SongRow* ListModel::rowAt(const QModelIndex& index) const {
    if (!index.isValid() || frozen_ || resetting_ || index.row() >= list_.shownCount())
        return nullptr;
    return list_.shownAt(index.row());
}

QModelIndex ListModel::indexOf(const SongRow* row, int column) const {
    if (!row || frozen_ || resetting_)
        return {};
    const int shown = list_.shownIndex(row);
    return shown < 0 ? QModelIndex() : index(shown, column);
}

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || frozen_ || row < 0 || column < 0 || row >= list_.shownCount() ||
        column >= static_cast<int>(list_.columns().size()))
        return {};
    return createIndex(row, column);
}

int ListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || frozen_)
        return 0;
    return list_.shownCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.columns().size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    const SongRow* row = rowAt(index);
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (role == Qt::ToolTipRole && column != 0)
            return {};
        {
            std::string scratch;
            // The returned view may point into scratch, so the text is copied into a QString while
            // scratch still exists. The size is passed because a string_view need not end in a
            // null character.
            const std::string_view text = row->columnView(column, scratch);
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
    case Qt::DecorationRole:
        if (column == 0)
            return Icons::picture(row->icon);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(list_.columns()[static_cast<std::size_t>(column)].align));
    case Qt::BackgroundRole:
        // row is not null here, so a null drop highlight would colour no row.
        if (row == list_.dropHighlight())
            return QApplication::palette().brush(QPalette::Highlight);
        return {};
    case Qt::ForegroundRole:
        if (row == list_.dropHighlight())
            return QApplication::palette().brush(QPalette::HighlightedText);
        return {};
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(list_.columns().size()))
        return {};
    const tunedeck::Column& column = list_.columns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.header);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(column.align));
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    // Every shown row has the same flags: its row is not looked up.
    if (!index.isValid() || frozen_ || resetting_ || index.row() >= list_.shownCount())
        return Qt::NoItemFlags;
    // The name is edited in place and rows are dragged; the views decide when either may start.
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// The positions in a notice count hidden rows too, so they can't be given to Qt as row numbers
// while a filter is on.
void ListModel::beginFilteredChange() {
    emit structureAboutToChange();
    emit aboutToRearrange();
    beginResetModel();
    resetting_ = true;
}

void ListModel::endFilteredChange() {
    // Cleared before endResetModel, because views read the rows again as soon as that signals the
    // reset and rowAt would still give them null.
    resetting_ = false;
    endResetModel();
    emit structureChanged();
    emit rearranged();
}

void ListModel::beginInsert(int first, int last) {
    if (list_.filtered())
        return beginFilteredChange();
    emit structureAboutToChange();
    beginInsertRows({}, first, last);
}

void ListModel::endInsert() {
    // Tests the flag set by the begin call, not filtered(), so the end always matches the kind of
    // change that was opened.
    if (resetting_)
        return endFilteredChange();
    endInsertRows();
    emit structureChanged();
}

void ListModel::beginRemove(int first, int last) {
    if (list_.filtered())
        return beginFilteredChange();
    emit structureAboutToChange();
    beginRemoveRows({}, first, last);
}

void ListModel::endRemove() {
    if (resetting_)
        return endFilteredChange();
    endRemoveRows();
    emit structureChanged();
}

// to is the row's position after the move. Moving row 2 to 5 gives before = 6, while moving row 5
// to 2 gives before = 2.
void ListModel::beginMove(int from, int to) {
    if (list_.filtered())
        return beginFilteredChange();
    // Qt names the destination as the row it goes before, counted before the move.
    const int before = to > from ? to + 1 : to;
    emit structureAboutToChange();
    beginMoveRows({}, from, from, {}, before);
}

void ListModel::endMove() {
    if (resetting_)
        return endFilteredChange();
    endMoveRows();
    emit structureChanged();
}

void ListModel::beginReorder() {
    emit structureAboutToChange();
    emit aboutToRearrange();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after layoutAboutToBeChanged, since views may create persistent indexes in answer to
    // it. Row numbers lose their meaning in the reorder, so the SongRow pointers are kept to find
    // each row again; the rows must stay alive until endReorder.
    reorderFrom_ = persistentIndexList();
    reorderRows_.clear();
    reorderRows_.reserve(static_cast<std::size_t>(reorderFrom_.size()));
    for (const QModelIndex& index : reorderFrom_)
        reorderRows_.push_back(rowAt(index));
}

void ListModel::endReorder() {
    QModelIndexList to;
    to.reserve(reorderFrom_.size());
    for (qsizetype i = 0; i < reorderFrom_.size(); ++i) {
        const SongRow* row = reorderRows_[static_cast<std::size_t>(i)];
        // Each entry must line up with its old index in reorderFrom_. If a song went from row 4 to
        // row 0, its index becomes row 0 in the same column; a row that can't be found gives an
        // invalid index.
        to.push_back(row ? indexOf(row, reorderFrom_[i].column()) : QModelIndex());
    }
    changePersistentIndexList(reorderFrom_, to);
    reorderFrom_.clear();
    reorderRows_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit structureChanged();
    emit rearranged();
}

// The flag flips inside the reset, so views that read again at its end find zero rows.
// aboutToRearrange is answered by rearranged only in thaw, so that pair spans the whole freeze.
void ListModel::freeze() {
    emit structureAboutToChange();
    emit aboutToRearrange();
    beginResetModel();
    frozen_ = true;
    endResetModel();
    emit structureChanged();
}

void ListModel::thaw() {
    emit structureAboutToChange();
    beginResetModel();
    frozen_ = false;
    endResetModel();
    emit structureChanged();
    emit rearranged();
}

// position counts every row of the list, hidden ones included. With only row 1 hidden, position 3
// is shown row 2. Changes during a freeze or a reset can be dropped, because the reset that ends
// it makes the views read everything again.
void ListModel::rowChanged(int position) {
    if (frozen_ || resetting_ || position < 0 || position >= list_.count())
        return;
    const int shown = list_.shownIndex(list_.at(position));
    if (shown >= 0)
        emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

void ListModel::selectionChanged() {
    emit coreSelectionChanged();
}

void ListModel::currentChanged() {
    emit coreCurrentChanged();
}

void ListModel::arrangementChanged() {
    emit coreArrangementChanged();
}

void ListModel::ensureVisible(int position) {
    if (position < 0 || position >= list_.count())
        return;
    const int shown = list_.shownIndex(list_.at(position));
    // Sends the shown row number, not the list position; for a row the filter hides, nothing is
    // sent.
    if (shown >= 0)
        emit coreEnsureVisible(shown);
}
