// SongListView's part in drags: between the two lists, out to other programs and in from a file manager; and
// the in-place edit of a row's name.
#include "views/SongListView.h"

#include "views/SongListDragDrop.h"
#include "views/SongNameDelegate.h"

#include "editing/FileTransfer.h"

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
    dragEffect_ = hooks_.startDrag();
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData());
    // Another program is offered a copy first: a file manager must not move songs out of the folder
    // unless asked to. Inside the window the drop takes this list's own effect.
    drag->exec(dragEffect_ == kEffectCopy ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

QMimeData* SongListView::dragData() const {
    auto* mime = new QMimeData;
    mime->setData(songmime::kPositions,
                  QByteArray::fromStdString(hooks_.dragText ? hooks_.dragText() : std::string()));
    if (hooks_.dragFiles)
        songmime::putFiles(*mime, hooks_.dragFiles());
    return mime;
}

SongListView::DropKind SongListView::dropKind(const QDropEvent* event) const {
    if (qobject_cast<const SongListView*>(event->source()) != nullptr)
        return DropKind::Songs;
    if (event->mimeData()->hasFormat(songmime::kUriList))
        return DropKind::Files;
    return DropKind::Other;
}

bool SongListView::takeDrag(QDropEvent* event) {
    const DropKind kind = dropKind(event);
    if (kind == DropKind::Files) {
        if (!hooks_.dropFiles || !hooks_.acceptsFiles || !hooks_.acceptsFiles())
            return false;
        // The files stay where they are: only lines and rows are added.
        const Qt::DropActions possible = event->possibleActions();
        if (!(possible & (Qt::CopyAction | Qt::LinkAction)))
            return false;
        event->setDropAction(possible & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        event->accept();
        return true;
    }
    if (!hooks_.drop || !hooks_.dropGate || !hooks_.dropGate())
        return false;
    if (kind == DropKind::Songs) {
        const auto* source = qobject_cast<const SongListView*>(event->source());
        event->setDropAction(source->dragEffect_ == kEffectCopy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
        return true;
    }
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
    // Files go to the end of the playlist: no row is their target.
    if (hooks_.dragOver && dropKind(event) != DropKind::Files)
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
    // The drop runs once the drag has ended: its messages must not open inside the drag's own loop. Qt drops
    // the queued call when this view goes first.
    const DropKind kind = dropKind(event);
    if (kind == DropKind::Files) {
        const std::string list = songmime::uriListOf(*event->mimeData()).value_or(std::string());
        QMetaObject::invokeMethod(
            this,
            [this, list] {
                if (hooks_.dropFiles)
                    hooks_.dropFiles(list);
            },
            Qt::QueuedConnection);
        return;
    }
    const QModelIndex under = indexAt(event->position().toPoint());
    if (hooks_.dragOver)
        hooks_.dragOver(under.isValid() ? under.row() : -1);
    std::optional<std::string> text;
    if (kind == DropKind::Songs && event->mimeData()->hasFormat(songmime::kPositions))
        text = event->mimeData()->data(songmime::kPositions).toStdString();
    else if (kind == DropKind::Other && event->mimeData()->hasText())
        text = event->mimeData()->text().toStdString();
    const int effect = event->dropAction() == Qt::CopyAction   ? kEffectCopy
                       : event->dropAction() == Qt::MoveAction ? kEffectMove
                                                               : 0;
    QMetaObject::invokeMethod(
        this,
        [this, text, effect] {
            if (hooks_.drop)
                hooks_.drop(text, effect);
        },
        Qt::QueuedConnection);
}

namespace songmime {

void putFiles(QMimeData& data, const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    data.setData(kUriList, QByteArray::fromStdString(tunedeck::editing::uriList(paths)));
    data.setData(kPlainText, QByteArray::fromStdString(tunedeck::editing::pathLines(paths)));
}

std::optional<std::string> uriListOf(const QMimeData& data) {
    if (!data.hasFormat(kUriList))
        return std::nullopt;
    return data.data(kUriList).toStdString();
}

} // namespace songmime
