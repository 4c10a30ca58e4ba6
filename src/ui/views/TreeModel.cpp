/*
 * Presents the core's tree to Qt as a one-column model and turns the core's change notices into
 * Qt's row, reset and data signals. Indexes carry node pointers, so lookups read the core's tree
 * directly. During a batch, added rows are held back: held_ notes, per parent, how many children
 * the view knows of, and the row count and index lookups answer from it. The held rows are
 * announced as one range per parent when the batch ends, when the event loop next runs, or before
 * a notice that needs the view to be up to date.
 */
#include "views/TreeModel.h"

#include "views/Icons.h"

#include <utility>

using tunedeck::TreeNode;

TreeModel::TreeModel(tunedeck::TreeView& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), observing_(tree_.addObserver(this)) {
    showTimer_.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, so held rows can appear even
    // while a batch is still open.
    showTimer_.setInterval(0);
    connect(&showTimer_, &QTimer::timeout, this, &TreeModel::showHeld);
}

// A null parent stands for the top level. The result points into held_, so it is valid only until
// held_ changes.
const int* TreeModel::heldCount(const TreeNode* parent) const {
    for (const auto& [node, count] : held_)
        if (node == parent)
            return &count;
    return nullptr;
}

bool TreeModel::hidden(const TreeNode* node) const {
    // An ancestor past its parent's held count hides the whole subtree: with a count of 3, rows 0
    // to 2 are shown, and row 3 and everything below it are hidden.
    for (; node && !held_.empty(); node = node->parent())
        if (const int* shown = heldCount(node->parent()); shown && node->row() >= *shown)
            return true;
    return false;
}

void TreeModel::showHeld() {
    showTimer_.stop();
    if (held_.empty())
        return;
    emit structureAboutToChange();
    while (!held_.empty()) {
        const auto [parent, shown] = held_.back();
        const int count = static_cast<int>(parent ? parent->children().size() : tree_.topLevel().size());
        // The entry must outlast this call, so that rowCount still gives the old count, and be
        // gone before endInsertRows, when Qt expects the new one. With 3 rows shown and 5 present,
        // rows 3 to 4 are announced.
        beginInsertRows(indexOf(parent), shown, count - 1);
        held_.pop_back();
        endInsertRows();
    }
    emit structureChanged();
}

TreeNode* TreeModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TreeModel::indexOf(const TreeNode* node) const {
    if (!node || hidden(node))
        return {};
    return createIndex(node->row(), 0, const_cast<TreeNode*>(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const TreeNode* owner = nodeAt(parent);
    const auto& siblings = owner ? owner->children() : tree_.topLevel();
    // Checked against rowCount, not the size of siblings, which may already include held rows.
    if (row >= rowCount(parent))
        return {};
    return createIndex(row, 0, siblings[static_cast<std::size_t>(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = nodeAt(child);
    // A top-level node's parent is null, which indexOf turns into the invalid index Qt uses for
    // the root.
    return node ? indexOf(node->parent()) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const TreeNode* owner = nodeAt(parent);
    if (const int* shown = heldCount(owner))
        return *shown;
    return static_cast<int>(owner ? owner->children().size() : tree_.topLevel().size());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The header is hidden, but a screen reader still reads its one column: by name, not as "1".
    if (section == 0 && orientation == Qt::Horizontal &&
        (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return tr("Groups and playlists");
    return QAbstractItemModel::headerData(section, orientation, role);
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(node->text);
    case Qt::DecorationRole:
        return Icons::picture(node->expanded() && node->expandedImage != 0 ? node->expandedImage
                                                                           : node->image);
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Editable as far as Qt is concerned; the core refuses the edit of any node but a playlist.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TreeModel::beginInsert(TreeNode* parent, int row) {
    // Nodes are added last among their siblings: a held parent's new node is held with the rest, and one
    // under a node the view does not have yet needs no telling.
    if (batch_) {
        holding_ = true;
        // Only the first insert under a parent records its row: nodes added at rows 3, 4 and 5
        // leave the count at 3.
        if (!heldCount(parent) && !hidden(parent)) {
            held_.emplace_back(parent, row);
            showTimer_.start();
        }
        return;
    }
    emit structureAboutToChange();
    beginInsertRows(indexOf(parent), row, row);
}

void TreeModel::endInsert() {
    // The flag set in beginInsert decides, not batch_, so each end matches its own begin.
    if (std::exchange(holding_, false))
        return;
    endInsertRows();
    emit structureChanged();
}

void TreeModel::beginRemove(TreeNode* parent, int row) {
    // held_ keeps raw node pointers and row counts, which a removal could make stale, so it is
    // emptied first.
    showHeld();
    emit structureAboutToChange();
    beginRemoveRows(indexOf(parent), row, row);
}

void TreeModel::endRemove() {
    endRemoveRows();
    emit structureChanged();
}

void TreeModel::beginReset() {
    showHeld();
    emit structureAboutToChange();
    beginResetModel();
}

void TreeModel::endReset() {
    endResetModel();
    emit structureChanged();
}

void TreeModel::beginBatch() {
    // A plain flag, not a depth: the first endBatch ends the batch, however many times it was
    // begun.
    batch_ = true;
}

void TreeModel::endBatch() {
    batch_ = false;
    showHeld();
}

void TreeModel::nodeChanged(TreeNode* node) {
    // A held node is read whole when the view takes it.
    if (hidden(node))
        return;
    const QModelIndex at = indexOf(node);
    emit dataChanged(at, at);
}

void TreeModel::expandedChanged(TreeNode* node) {
    // A held node has no valid index, so its rows are announced before the view is told about it.
    showHeld();
    // The picture follows the flag.
    const QModelIndex at = indexOf(node);
    emit dataChanged(at, at, {Qt::DecorationRole});
    emit coreExpandedChanged(node);
}

void TreeModel::selectionChanged() {
    showHeld();
    emit coreSelectionChanged();
}

void TreeModel::ensureVisible(TreeNode* node) {
    showHeld();
    emit coreEnsureVisible(node);
}
