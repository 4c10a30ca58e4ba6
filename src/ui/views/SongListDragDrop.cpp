// SongListView's part in drags between the two lists and in the in-place edit of a row's name.
#include "views/SongListView.h"

#include "views/SongNameDelegate.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

constexpr int kEffectCopy = 1;
constexpr int kEffectMove = 2;

} // namespace

void SongListView::setHooks(SongListHooks hooks) {
    hooks_ = std::move(hooks);
    setDragEnabled(static_cast<bool>(hooks_.startDrag));
    setAcceptDrops(static_cast<bool>(hooks_.drop));
    viewport()->setAcceptDrops(static_cast<bool>(hooks_.drop));
    setDropIndicatorShown(false);
    // Only Rename and F2 start an edit: every accepted edit renames a file on disk.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegateForColumn(0, new SongNameDelegate(hooks_.afterLabelEdit, this));
}

void SongListView::editCurrentName() {
    const QModelIndex current = currentIndex();
    if (current.isValid())
        edit(current.siblingAtColumn(0));
}

void SongListView::startDrag(Qt::DropActions) {
    if (!hooks_.startDrag)
        return;
    flushSelection();
    const int effect = hooks_.startDrag();
    const Qt::DropAction action = effect == kEffectCopy ? Qt::CopyAction : Qt::MoveAction;
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(hooks_.dragText ? hooks_.dragText() : std::string()));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(action, action);
}

bool SongListView::takeDrag(QDropEvent* event) {
    if (!hooks_.drop || !hooks_.dropGate || !hooks_.dropGate())
        return false;
    const Qt::DropAction proposed = event->proposedAction();
    if (proposed == Qt::CopyAction || proposed == Qt::MoveAction) {
        event->acceptProposedAction();
    } else if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        return false;
    }
    return true;
}

void SongListView::dragEnterEvent(QDragEnterEvent* event) {
    if (!takeDrag(event))
        event->ignore();
}

void SongListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!takeDrag(event)) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (hooks_.dragOver)
        hooks_.dragOver(indexAt(at).isValid() ? indexAt(at).row() : -1);
    // Near an edge the list scrolls, so a long playlist can be reordered by dragging.
    const QRect area = viewport()->rect();
    const int margin = autoScrollMargin();
    if (hasAutoScroll() && (at.y() < area.top() + margin || at.y() > area.bottom() - margin))
        startAutoScroll();
}

void SongListView::dragLeaveEvent(QDragLeaveEvent* event) {
    stopAutoScroll();
    if (hooks_.dragOver)
        hooks_.dragOver(-1);
    event->accept();
}

void SongListView::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    if (!takeDrag(event)) {
        event->ignore();
        return;
    }
    const QModelIndex under = indexAt(event->position().toPoint());
    if (hooks_.dragOver)
        hooks_.dragOver(under.isValid() ? under.row() : -1);
    std::optional<std::string> text;
    if (event->mimeData()->hasText())
        text = event->mimeData()->text().toStdString();
    const int effect = event->dropAction() == Qt::CopyAction   ? kEffectCopy
                       : event->dropAction() == Qt::MoveAction ? kEffectMove
                                                               : 0;
    // The drop runs once the drag has ended: its messages must not open inside the drag's own loop. Qt drops
    // the queued call when this view goes first.
    QMetaObject::invokeMethod(
        this,
        [this, text, effect] {
            if (hooks_.drop)
                hooks_.drop(text, effect);
        },
        Qt::QueuedConnection);
}
