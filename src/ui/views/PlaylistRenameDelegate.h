#pragma once

#include "Form1.h"

#include <QStyledItemDelegate>

class QAbstractItemView;

// In-place renaming of playlist nodes: the core decides whether the edit may open and what its end does
// (it renames the file and sets the node's key and text itself, so the model is never written here).
class PlaylistRenameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PlaylistRenameDelegate(tunedeck::Form1& form, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

public:
    // Puts the delegate on the tree and lets a click on the selected node's text, or F2, start an edit.
    static void install(QAbstractItemView* tree, tunedeck::Form1& form);

private:
    tunedeck::Form1& form_;
};
