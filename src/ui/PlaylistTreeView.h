#pragma once

#include "TreeModel.h"

#include <QTreeView>

// The group tree over the core TreeView. The selected node and the Expanded flags of branch nodes are
// kept in step with the core in both directions, guarded so neither echoes; gestures leave as signals.
class PlaylistTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit PlaylistTreeView(tunedeck::TreeView& tree, QWidget* parent = nullptr);

    TreeModel* treeModel() const { return model_; }

signals:
    void gotFocus();
    void keyDown(int keyCode);
    // Enter as a character.
    void keyPress(int keyAscii);
    void mouseUp(int button);
    void dblClick();
    void nodeClick(tunedeck::TreeNode* node);
    // The user opened a branch (its plus sign, a double-click, the keyboard).
    void nodeExpand(tunedeck::TreeNode* node);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applySelection();
    void applyExpanded(tunedeck::TreeNode* node);
    void applyAllExpanded(const QModelIndex& parent);

    TreeModel* model_;
    bool syncing_ = false;
};
