// The tree's part in drops: files from other programs and songs from the window's lists onto a playlist node.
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

void PlaylistTreeView::setSongDropHook(std::function<void(TreeNode*, const std::string&, int)> drop) {
    dropSongs_ = std::move(drop);
}

TreeNode* PlaylistTreeView::fileDropTarget(const QDropEvent* event) const {
    // Only another program's files come this way, and they stay put.
    if (!acceptsFiles_ || songmime::sourceEffect(*event->mimeData()) != 0 || event->source() != nullptr ||
        !event->mimeData()->hasFormat(songmime::kUriList) ||
        !(event->possibleActions() & (Qt::CopyAction | Qt::LinkAction)))
        return nullptr;
    TreeNode* node = model_->nodeAt(indexAt(event->position().toPoint()));
    return node != nullptr && acceptsFiles_(node) ? node : nullptr;
}

TreeNode* PlaylistTreeView::songDropTarget(const QDropEvent* event) const {
    // The lists' own drags carry their positions; they land on the nodes that take files, as a copy.
    if (!acceptsFiles_ || !dropSongs_ || songmime::sourceEffect(*event->mimeData()) == 0 ||
        !event->mimeData()->hasFormat(songmime::kPositions) || !(event->possibleActions() & Qt::CopyAction))
        return nullptr;
    TreeNode* node = model_->nodeAt(indexAt(event->position().toPoint()));
    return node != nullptr && acceptsFiles_(node) ? node : nullptr;
}

bool PlaylistTreeView::takesDrag(const QDropEvent* event) const {
    if (!acceptsFiles_)
        return false;
    if (songmime::sourceEffect(*event->mimeData()) != 0)
        return dropSongs_ && event->mimeData()->hasFormat(songmime::kPositions);
    return event->source() == nullptr && event->mimeData()->hasFormat(songmime::kUriList);
}

void PlaylistTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // The pointer may enter over another node: the move events decide node by node.
    if (takesDrag(event))
        event->accept();
    else
        event->ignore();
}

void PlaylistTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (songDropTarget(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept(visualRect(indexAt(event->position().toPoint())));
        return;
    }
    if (!fileDropTarget(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept(visualRect(indexAt(event->position().toPoint())));
}

void PlaylistTreeView::dropEvent(QDropEvent* event) {
    // The node is looked up again by its key when the call runs: the tree may change meanwhile.
    if (TreeNode* node = songDropTarget(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        const std::string key = node->key();
        const std::string text = event->mimeData()->data(songmime::kPositions).toStdString();
        const int effect = songmime::sourceEffect(*event->mimeData());
        QMetaObject::invokeMethod(
            this,
            [this, key, text, effect] {
                if (TreeNode* target = model_->tree().find(key); target && dropSongs_)
                    dropSongs_(target, text, effect);
            },
            Qt::QueuedConnection);
        return;
    }
    TreeNode* node = fileDropTarget(event);
    if (!node || !dropFiles_) {
        event->ignore();
        return;
    }
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    const std::string list = songmime::uriListOf(*event->mimeData()).value_or(std::string());
    const std::string key = node->key();
    QMetaObject::invokeMethod(
        this,
        [this, key, list] {
            if (TreeNode* target = model_->tree().find(key); target && dropFiles_)
                dropFiles_(target, list);
        },
        Qt::QueuedConnection);
}
