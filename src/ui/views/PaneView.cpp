#include "views/PaneView.h"

#include "views/EditorKeys.h"
#include "views/KeyCodes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

void PaneView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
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
