// SongListView's part in drags: between the two lists, out to other programs and in from a file manager; and
// the in-place edit of a row's name.
#include "views/SongListView.h"

#include "views/SongListDragDrop.h"
#include "views/SongNameDelegate.h"

#include "editing/FileTransfer.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUuid>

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
    auto* drag = new QDrag(this);
    drag->setMimeData(startDragData());
    // Other programs are offered a copy, or a link where they ask for one, never a move: a file manager
    // must not take a song out of the songs folder behind the program's back. Inside the window the drop
    // takes this list's own effect, which the data carries.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

QMimeData* SongListView::startDragData() {
    if (!hooks_.startDrag)
        return nullptr;
    flushSelection();
    dragEffect_ = hooks_.startDrag();
    return dragData();
}

QMimeData* SongListView::dragData() const {
    auto* mime = new QMimeData;
    mime->setData(songmime::kPositions,
                  QByteArray::fromStdString(hooks_.dragText ? hooks_.dragText() : std::string()));
    if (dragEffect_ != 0)
        songmime::putSource(*mime, dragEffect_);
    if (hooks_.dragFiles)
        songmime::putFiles(*mime, hooks_.dragFiles());
    return mime;
}

SongListView::DropKind SongListView::dropKind(const QDropEvent* event) const {
    if (songmime::sourceEffect(*event->mimeData()) != 0)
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
        // No file moves: the drag's own action stays a copy, the list's effect goes to the handler.
        if (!(event->possibleActions() & Qt::CopyAction))
            return false;
        event->setDropAction(Qt::CopyAction);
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
    const int effect = kind == DropKind::Songs                 ? songmime::sourceEffect(*event->mimeData())
                       : event->dropAction() == Qt::CopyAction ? kEffectCopy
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

namespace {

// This run of the program: data another program (or another run) made never passes for the lists' own.
const QByteArray& runToken() {
    static const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                                    QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

} // namespace

void putSource(QMimeData& data, int effect) {
    data.setData(kSource, runToken() + ' ' + QByteArray::number(effect));
}

int sourceEffect(const QMimeData& data) {
    if (!data.hasFormat(kSource))
        return 0;
    const QByteArray value = data.data(kSource);
    const qsizetype space = value.lastIndexOf(' ');
    if (space < 0 || value.left(space) != runToken())
        return 0;
    const int effect = value.mid(space + 1).toInt();
    return effect == kEffectCopy || effect == kEffectMove ? effect : 0;
}

std::optional<std::string> uriListOf(const QMimeData& data) {
    if (!data.hasFormat(kUriList))
        return std::nullopt;
    return data.data(kUriList).toStdString();
}

} // namespace songmime
