#include "views/PaneView.h"

#include "views/EditorKeys.h"
#include "views/KeyCodes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

bool isMenuKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

} // namespace

bool PaneView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && isMenuKey(static_cast<QKeyEvent*>(event)) &&
        state() != EditingState) {
        event->accept();
        emit menuKey();
        return true;
    }
    // Some window systems follow the Menu key with a context-menu request of their own; the key did it.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return true;
    }
    const bool result = QTreeView::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        // The frame of the pane with the keyboard focus is drawn in the highlight colour, two pixels wide,
        // whatever the style draws for it.
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    return result;
}

void PaneView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    update();
}

void PaneView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    update();
    // A closing pop-up menu hands the focus back; that is no new focus for the pane.
    if (event->reason() != Qt::PopupFocusReason)
        emit gotFocus();
}

void PaneView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (const int button = legacyButtonCode(event->button()))
        emit mouseUp(button);
}

void PaneView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

bool PaneView::takeEditorKey(QKeyEvent* event) {
    if (state() != EditingState)
        return false;
    if (isEnterPress(event))
        event->accept();
    else
        QTreeView::keyPressEvent(event);
    return true;
}
