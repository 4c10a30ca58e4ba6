#pragma once

#include "models/ListView.h"

#include <QAbstractTableModel>

#include <vector>

// A Qt table over a core song list. The core list is the truth: rows, their order, the selection and the
// current row live there; this adapter only forwards its notices to Qt's views. Its rows are the list's
// shown rows: while a filter hides some, Qt's row numbers count only the others, and a change of rows is
// told as a reset.
class ListModel : public QAbstractTableModel, private tunedeck::ListObserver {
    Q_OBJECT
public:
    explicit ListModel(tunedeck::ListView& list, QObject* parent = nullptr);

    tunedeck::ListView& list() const { return list_; }
    // The row an index stands for, or null.
    tunedeck::SongRow* rowAt(const QModelIndex& index) const;
    QModelIndex indexOf(const tunedeck::SongRow* row, int column = 0) const;
    // True between a freeze and its thaw, while the view sees no rows.
    bool frozen() const { return frozen_; }

    // Without the base's checks through rowCount and columnCount: a view's layout asks for every row.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void coreSelectionChanged();
    void coreCurrentChanged();
    void coreArrangementChanged();
    // Around every change of rows: the view's own adjustments of its selection and current row meanwhile
    // are no user's doing and must not reach the core.
    void structureAboutToChange();
    void structureChanged();
    void coreEnsureVisible(int position);
    // Around a reorder and a thaw: the view drops its selection before and takes the core's after.
    void aboutToRearrange();
    void rearranged();

private:
    void beginInsert(int first, int last) override;
    void endInsert() override;
    void beginRemove(int first, int last) override;
    void endRemove() override;
    void beginMove(int from, int to) override;
    void endMove() override;
    void beginReorder() override;
    void endReorder() override;
    void freeze() override;
    void thaw() override;
    void rowChanged(int position) override;
    void selectionChanged() override;
    void currentChanged() override;
    void arrangementChanged() override;
    void ensureVisible(int position) override;

    tunedeck::ListView& list_;
    tunedeck::Connection observing_;
    bool frozen_ = false;
    // A change of rows under a filter, told as a reset.
    bool resetting_ = false;
    void beginFilteredChange();
    void endFilteredChange();
    // Rows behind the persistent indexes while a reorder runs.
    QModelIndexList reorderFrom_;
    std::vector<tunedeck::SongRow*> reorderRows_;
};
