#pragma once

#include "views/ListModel.h"
#include "views/PaneView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

// What a drag, a drop and an in-place edit of a row's name ask of the window's handlers. An empty hook
// leaves the gesture off: a list without `drop` takes no drops.
struct SongListHooks {
    std::function<int()> startDrag; // sets the drop gate and gives the drop effect (1 copy, 2 move)
    std::function<std::string()> dragText;
    std::function<std::vector<std::string>()> dragFiles; // the songs' files, for other programs
    std::function<bool()> dropGate;
    std::function<void(int position)> dragOver; // -1 over empty space
    std::function<void(const std::optional<std::string>& text, int effect)> drop;
    std::function<void(bool& cancel, std::string& newString)> afterLabelEdit;
    // Files from other programs (a text/uri-list): whether the list takes them now, and the drop.
    std::function<bool()> acceptsFiles;
    std::function<void(const std::string& uriList)> dropFiles;
};

// One of the two song lists: a report view over a core ListView. What the user selects and which row is
// current are written into the core list; what the core changes is shown here, with a guard so that the
// two never echo each other. Gestures leave as signals for the window to hand to the handlers.
class SongListView : public PaneView {
    Q_OBJECT
public:
    SongListView(tunedeck::ListView& list, double twipsPerPixelX, QWidget* parent = nullptr);

    ListModel* listModel() const { return model_; }
    // Shows the core's selection now rather than at the next turn of the event loop.
    void flushSelection();
    void setHooks(SongListHooks hooks);
    // The in-place edit of the current row's name.
    void editCurrentName();
    // What a drag out of this list carries: the positions for this window's own drop, the songs' files for
    // other programs. The caller owns it.
    QMimeData* dragData() const;
    // A drag out of this list begins: the window's handler is told (it sets the drop gate and gives the
    // list's effect) and the data the drag carries is made. The caller owns it.
    QMimeData* startDragData();

signals:
    // F2 without modifiers: the core decides whether there is a name to edit.
    void renameKey();
    // 1-based position of the clicked header.
    void columnClick(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The columns' twips at the design font, grown with the view's font, each wide enough for its caption
    // and its sample value.
    void setDefaultWidths(double twipsPerPixelX);
    void clearBeforeReplacing();
    void scheduleSelection();
    void applySelection();
    void applyCurrent();
    void applySortIndicator();
    void dropViewSelection();
    void takeUserSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void takeUserCurrent(const QModelIndex& current);

    bool takeDrag(QDropEvent* event);
    // What a drop carries: songs from a list of this window, files from another program, or other data.
    enum class DropKind { Songs, Files, Other };
    DropKind dropKind(const QDropEvent* event) const;

    static constexpr qsizetype kManyRanges = 64;

    ListModel* model_;
    SongListHooks hooks_;
    // The effect of this list's last drag: a drop inside the window takes it, whatever keys are held.
    int dragEffect_ = 0;
    // Set while this view writes into the core list or the core's state into Qt, so neither echoes.
    bool syncing_ = false;
    bool selectionPending_ = false;
    // Inside a change of rows, while Qt adjusts its own selection and current index.
    int changing_ = 0;
};
