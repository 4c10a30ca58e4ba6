#pragma once

#include <QTreeView>

// What the two song lists and the group tree share: a tree view whose focus, release and double-click leave
// as the signals the window hands to the handlers, with the buttons and keys in their legacy codes.
class PaneView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    // An in-place edit is open in the pane.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // A drag from this view is under way: the rows it carries are named by their positions.
    bool dragging() const { return state() == QAbstractItemView::DraggingState; }

signals:
    void gotFocus();
    void keyDown(int keyCode);
    void mouseUp(int button);
    void dblClick();
    // The Menu key or Shift+F10: the pane's pop-up, asked for from the keyboard.
    void menuKey();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // A key the in-place editor let through (the Enter that ends an edit) is the editor's, not the pane's.
    // True when the key was dealt with here.
    bool takeEditorKey(QKeyEvent* event);
};
