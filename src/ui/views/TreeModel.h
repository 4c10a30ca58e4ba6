#pragma once

#include "models/TreeView.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <utility>
#include <vector>

// A Qt item model over the core group tree. Each index points at its TreeNode; the core tree is the
// truth for nodes, their order, the Expanded flags and the selected node.
class TreeModel : public QAbstractItemModel, private tunedeck::TreeObserver {
    Q_OBJECT
public:
    explicit TreeModel(tunedeck::TreeView& tree, QObject* parent = nullptr);

    tunedeck::TreeView& tree() const { return tree_; }
    tunedeck::TreeNode* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const tunedeck::TreeNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Around every change of nodes, as for the lists.
    void structureAboutToChange();
    void structureChanged();
    void coreExpandedChanged(tunedeck::TreeNode* node);
    void coreSelectionChanged();
    void coreEnsureVisible(tunedeck::TreeNode* node);

private:
    void beginInsert(tunedeck::TreeNode* parent, int row) override;
    void endInsert() override;
    void beginRemove(tunedeck::TreeNode* parent, int row) override;
    void endRemove() override;
    void beginReset() override;
    void endReset() override;
    void beginBatch() override;
    void endBatch() override;
    void nodeChanged(tunedeck::TreeNode* node) override;
    void expandedChanged(tunedeck::TreeNode* node) override;
    void selectionChanged() override;
    void ensureVisible(tunedeck::TreeNode* node) override;

    // In a batch, nodes added under a shown node are held back from the view and handed to it in one
    // insert a parent when the event loop next runs or anything else changes: every insert costs the
    // view a round of signals, and a walk adds a node a folder.
    bool hidden(const tunedeck::TreeNode* node) const;
    const int* heldCount(const tunedeck::TreeNode* parent) const;
    void showHeld();

    tunedeck::TreeView& tree_;
    tunedeck::Connection observing_;
    bool batch_ = false;
    bool holding_ = false; // the insert under way is held
    // Parents with nodes held back, and how many of their children the view has.
    std::vector<std::pair<const tunedeck::TreeNode*, int>> held_;
    QTimer showTimer_;
};
