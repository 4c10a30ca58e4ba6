#include "views/PlaylistTreeView.h"

#include "views/KeyCodes.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

using tunedeck::TreeNode;

namespace {

// Keys that only move the selection: the arrows, Home, End, the page keys and the letters of the
// type-ahead search. Every other key runs or starts something, and must find the selection shown.
bool movesOnly(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    default:
        break;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

PlaylistTreeView::PlaylistTreeView(tunedeck::TreeView& tree, QWidget* parent)
    : PaneView(parent), model_(new TreeModel(tree, this)) {
    setModel(model_);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);

    rest_.setSingleShot(true);
    rest_.setInterval(kRestMs);
    connect(&rest_, &QTimer::timeout, this, [this] {
        if (TreeNode* node = model_->tree().selectedItem())
            emit nodeClick(node);
    });

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (syncing_ || changing_ > 0 || !current.isValid())
                    return;
                QScopedValueRollback guard(syncing_, true);
                model_->tree().select(model_->nodeAt(current));
            });
    // A node without children keeps its flag for the core: it marks the node whose songs are shown, so the
    // view's own expanding of leaves (the "*" key) must not touch it.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        TreeNode* node = model_->nodeAt(index);
        if (syncing_ || !node || !node->hasChildren())
            return;
        {
            QScopedValueRollback guard(syncing_, true);
            model_->tree().setExpanded(node, true);
        }
        emit nodeExpand(node);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        TreeNode* node = model_->nodeAt(index);
        if (syncing_ || !node || !node->hasChildren())
            return;
        QScopedValueRollback guard(syncing_, true);
        model_->tree().setExpanded(node, false);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (TreeNode* node = model_->nodeAt(index))
            emit nodeClick(node);
    });
    connect(model_, &TreeModel::structureAboutToChange, this, [this] { ++changing_; });
    connect(model_, &TreeModel::structureChanged, this, [this] {
        if (--changing_ == 0)
            applySelection();
    });
    connect(model_, &TreeModel::coreSelectionChanged, this, &PlaylistTreeView::applySelection);
    connect(model_, &TreeModel::coreExpandedChanged, this, &PlaylistTreeView::applyExpanded);
    connect(model_, &TreeModel::coreEnsureVisible, this,
            [this](TreeNode* node) { scrollTo(model_->indexOf(node)); });
    // After a reset or an insert under a flagged node, the view takes the flags the core holds. A node the
    // keyboard chose in a tree that has since been rebuilt is no longer the user's choice.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        rest_.stop();
        applyAllExpanded({});
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& under, int, int) {
        if (TreeNode* node = model_->nodeAt(under))
            applyExpanded(node);
    });
}

void PlaylistTreeView::applySelection() {
    if (syncing_ || changing_ > 0)
        return;
    const QModelIndex at = model_->indexOf(model_->tree().selectedItem());
    // Every node a walk adds comes here: most find the view as the core has it already.
    QItemSelectionModel* chosen = selectionModel();
    if (at.isValid()
            ? chosen->currentIndex() == at && chosen->isSelected(at) && chosen->selectedIndexes().size() == 1
            : !chosen->currentIndex().isValid() && !chosen->hasSelection())
        return;
    QScopedValueRollback guard(syncing_, true);
    if (at.isValid())
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
}

void PlaylistTreeView::applyExpanded(TreeNode* node) {
    if (syncing_ || !node || !node->hasChildren())
        return;
    const QModelIndex at = model_->indexOf(node);
    if (isExpanded(at) == node->expanded())
        return;
    QScopedValueRollback guard(syncing_, true);
    setExpanded(at, node->expanded());
}

void PlaylistTreeView::applyAllExpanded(const QModelIndex& parent) {
    for (int r = 0; r < model_->rowCount(parent); ++r) {
        const QModelIndex at = model_->index(r, 0, parent);
        applyExpanded(model_->nodeAt(at));
        applyAllExpanded(at);
    }
}

void PlaylistTreeView::focusOutEvent(QFocusEvent* event) {
    // Whatever the user turns to next (a list, a drag, a menu) acts on what the tree shows.
    openRestingNode();
    PaneView::focusOutEvent(event);
}

void PlaylistTreeView::openRestingNode() {
    if (!rest_.isActive())
        return;
    rest_.stop();
    if (TreeNode* node = model_->tree().selectedItem())
        emit nodeClick(node);
}

void PlaylistTreeView::keyPressEvent(QKeyEvent* event) {
    if (takeEditorKey(event))
        return;
    const bool move = movesOnly(event);
    const bool modifier = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control ||
                          event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta;
    if (!move && !modifier)
        openRestingNode();
    const int code = legacyKeyCode(event->key());
    if (code)
        emit keyDown(code);
    if (code == 13)
        emit keyPress(13);
    // Copy belongs to the Edit menu, which has it off in the tree.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    const TreeNode* before = model_->tree().selectedItem();
    QTreeView::keyPressEvent(event);
    if (move && model_->tree().selectedItem() != before)
        rest_.start();
}

void PlaylistTreeView::mousePressEvent(QMouseEvent* event) {
    // The click, or the button's release, opens the node it leaves selected.
    rest_.stop();
    QTreeView::mousePressEvent(event);
}
