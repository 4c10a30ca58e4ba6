#include "views/TreeModel.h"

#include "views/Icons.h"

using tunedeck::TreeNode;

TreeModel::TreeModel(tunedeck::TreeView& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), observing_(tree_.addObserver(this)) {}

TreeNode* TreeModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TreeModel::indexOf(const TreeNode* node) const {
    if (!node)
        return {};
    return createIndex(node->row(), 0, const_cast<TreeNode*>(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const TreeNode* owner = nodeAt(parent);
    const auto& siblings = owner ? owner->children() : tree_.topLevel();
    if (row >= static_cast<int>(siblings.size()))
        return {};
    return createIndex(row, 0, siblings[static_cast<std::size_t>(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = nodeAt(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const TreeNode* owner = nodeAt(parent);
    return static_cast<int>(owner ? owner->children().size() : tree_.topLevel().size());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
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
    emit structureAboutToChange();
    beginInsertRows(indexOf(parent), row, row);
}

void TreeModel::endInsert() {
    endInsertRows();
    emit structureChanged();
}

void TreeModel::beginRemove(TreeNode* parent, int row) {
    emit structureAboutToChange();
    beginRemoveRows(indexOf(parent), row, row);
}

void TreeModel::endRemove() {
    endRemoveRows();
    emit structureChanged();
}

void TreeModel::beginReset() {
    emit structureAboutToChange();
    beginResetModel();
}

void TreeModel::endReset() {
    endResetModel();
    emit structureChanged();
}

void TreeModel::nodeChanged(TreeNode* node) {
    const QModelIndex at = indexOf(node);
    emit dataChanged(at, at);
}

void TreeModel::expandedChanged(TreeNode* node) {
    // The picture follows the flag.
    const QModelIndex at = indexOf(node);
    emit dataChanged(at, at, {Qt::DecorationRole});
    emit coreExpandedChanged(node);
}

void TreeModel::selectionChanged() {
    emit coreSelectionChanged();
}

void TreeModel::ensureVisible(TreeNode* node) {
    emit coreEnsureVisible(node);
}
