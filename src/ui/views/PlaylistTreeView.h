#pragma once

#include "views/PaneView.h"
#include "views/TreeModel.h"

#include <QTimer>

#include <functional>
#include <string>

// The group tree over the core TreeView. The selected node and the Expanded flags of branch nodes are
// kept in step with the core in both directions, guarded so neither echoes; gestures leave as signals.
class PlaylistTreeView : public PaneView {
    Q_OBJECT
public:
    explicit PlaylistTreeView(tunedeck::TreeView& tree, QWidget* parent = nullptr);

    TreeModel* treeModel() const { return model_; }

    // A node the keyboard moved to opens, as a click opens it, once the selection has rested this long;
    // a held key passes over nodes without reading each one.
    static constexpr int kRestMs = 200;
    // Opens the node the keyboard moved to now, if it is still waiting: every command must see the tree's
    // selection shown.
    void openRestingNode();
    bool nodeWaiting() const { return rest_.isActive(); }
    // Files from other programs (a text/uri-list) dropped onto a node: whether the node takes them, and the
    // drop, which runs once the drag has ended.
    void setFileDropHooks(std::function<bool(tunedeck::TreeNode*)> accepts,
                          std::function<void(tunedeck::TreeNode*, const std::string& uriList)> drop);
    // Songs dragged from a list of this window onto a node that takes files: the drop, with the list's drag
    // text and its effect (1 copy, 2 move), once the drag has ended.
    void setSongDropHook(std::function<void(tunedeck::TreeNode*, const std::string& text, int effect)> drop);

signals:
    // Enter as a character.
    void keyPress(int keyAscii);
    void nodeClick(tunedeck::TreeNode* node);
    // The user opened a branch (its plus sign, a double-click, the keyboard).
    void nodeExpand(tunedeck::TreeNode* node);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applySelection();
    void applyExpanded(tunedeck::TreeNode* node);
    void applyAllExpanded(const QModelIndex& parent);

    // The node a drop of files would go to; nullptr when there is none that takes them.
    tunedeck::TreeNode* fileDropTarget(const QDropEvent* event) const;
    // The same for songs dragged from a list of this window.
    tunedeck::TreeNode* songDropTarget(const QDropEvent* event) const;
    bool takesDrag(const QDropEvent* event) const;

    TreeModel* model_;
    std::function<bool(tunedeck::TreeNode*)> acceptsFiles_;
    std::function<void(tunedeck::TreeNode*, const std::string&)> dropFiles_;
    std::function<void(tunedeck::TreeNode*, const std::string&, int)> dropSongs_;
    QTimer rest_;
    bool syncing_ = false;
    // Inside a change of nodes, while Qt moves its own current index.
    int changing_ = 0;
};
