#pragma once

#include "ListModel.h"

#include <QTreeView>

// One of the two song lists: a report view over a core ListView. What the user selects and which row is
// current are written into the core list; what the core changes is shown here, with a guard so that the
// two never echo each other. Gestures leave as signals for the window to hand to the handlers.
class SongListView : public QTreeView {
    Q_OBJECT
public:
    SongListView(tunedeck::ListView& list, double twipsPerPixelX, QWidget* parent = nullptr);

    ListModel* listModel() const { return model_; }
    // Shows the core's selection now rather than at the next turn of the event loop.
    void flushSelection();

signals:
    void gotFocus();
    void keyDown(int keyCode);
    void mouseUp(int button);
    void dblClick();
    // 1-based position of the clicked header.
    void columnClick(int position);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void clearBeforeReplacing();
    void scheduleSelection();
    void applySelection();
    void applyCurrent();
    void applySortIndicator();
    void dropViewSelection();
    void takeUserSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void takeUserCurrent(const QModelIndex& current);

    static constexpr qsizetype kManyRanges = 64;

    ListModel* model_;
    // Set while this view writes into the core list or the core's state into Qt, so neither echoes.
    bool syncing_ = false;
    bool selectionPending_ = false;
    // Inside a change of rows, while Qt adjusts its own selection and current index.
    int changing_ = 0;
};
