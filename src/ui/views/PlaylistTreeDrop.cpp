// The tree's part in drops: files from other programs onto a playlist node.
#include "views/PlaylistTreeView.h"

#include "views/SongListDragDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

using tunedeck::TreeNode;

void PlaylistTreeView::setFileDropHooks(std::function<bool(TreeNode*)> accepts,
                                        std::function<void(TreeNode*, const std::string&)> drop) {
    acceptsFiles_ = std::move(accepts);
    dropFiles_ = std::move(drop);
    const bool on = static_cast<bool>(acceptsFiles_) && static_cast<bool>(dropFiles_);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(false);
}

TreeNode* PlaylistTreeView::fileDropTarget(const QDropEvent* event) const {
    // The lists' own drags do not land in the tree; only another program's files do, and they stay put.
    if (!acceptsFiles_ || event->source() != nullptr || !event->mimeData()->hasFormat(songmime::kUriList) ||
        !(event->possibleActions() & (Qt::CopyAction | Qt::LinkAction)))
        return nullptr;
    TreeNode* node = model_->nodeAt(indexAt(event->position().toPoint()));
    return node != nullptr && acceptsFiles_(node) ? node : nullptr;
}

void PlaylistTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // The pointer may enter over another node: the move events decide node by node.
    if (acceptsFiles_ && event->source() == nullptr && event->mimeData()->hasFormat(songmime::kUriList))
        event->accept();
    else
        event->ignore();
}

void PlaylistTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!fileDropTarget(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept(visualRect(indexAt(event->position().toPoint())));
}

void PlaylistTreeView::dropEvent(QDropEvent* event) {
    TreeNode* node = fileDropTarget(event);
    if (!node || !dropFiles_) {
        event->ignore();
        return;
    }
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    const std::string list = songmime::uriListOf(*event->mimeData()).value_or(std::string());
    // The node is looked up again by its key when the call runs: the tree may change meanwhile.
    const std::string key = node->key();
    QMetaObject::invokeMethod(
        this,
        [this, key, list] {
            if (TreeNode* target = model_->tree().find(key); target && dropFiles_)
                dropFiles_(target, list);
        },
        Qt::QueuedConnection);
}
