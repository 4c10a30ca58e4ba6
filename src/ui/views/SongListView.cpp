#include "views/SongListView.h"

#include "desktop/FontScale.h"
#include "views/KeyCodes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

using tunedeck::SongRow;

SongListView::SongListView(tunedeck::ListView& list, double twipsPerPixelX, QWidget* parent)
    : PaneView(parent), model_(new ListModel(list, this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);

    QHeaderView* head = header();
    head->setStretchLastSection(false);
    head->setSectionsMovable(false);
    head->setSectionsClickable(true);
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The "#" column is narrower than the style's default minimum; its width is the design's.
    head->setMinimumSectionSize(4);
    setDefaultWidths(twipsPerPixelX);
    connect(head, &QHeaderView::sectionClicked, this, [this](int logical) {
        emit columnClick(logical + 1);
        // The header flips its own indicator on a click; the core's arrangement is what it must show.
        applySortIndicator();
    });

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SongListView::takeUserSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { takeUserCurrent(current); });
    connect(model_, &ListModel::coreSelectionChanged, this, &SongListView::scheduleSelection);
    connect(model_, &ListModel::coreCurrentChanged, this, &SongListView::applyCurrent);
    connect(model_, &ListModel::coreArrangementChanged, this, &SongListView::applySortIndicator);
    connect(model_, &ListModel::structureAboutToChange, this, [this] { ++changing_; });
    connect(model_, &ListModel::structureChanged, this, [this] {
        if (--changing_ == 0)
            applyCurrent();
    });
    connect(model_, &ListModel::coreEnsureVisible, this,
            [this](int position) { scrollTo(model_->index(position, 0)); });
    connect(model_, &ListModel::aboutToRearrange, this, &SongListView::dropViewSelection);
    connect(model_, &ListModel::rearranged, this, [this] {
        applySelection();
        applyCurrent();
    });
    applySortIndicator();
}

void SongListView::setDefaultWidths(double twipsPerPixelX) {
    QHeaderView* head = header();
    const double scale = FontScale::of(font(), twipsPerPixelX, twipsPerPixelX).x;
    // A cell's text stands inside the focus frame's margin on either side.
    const int textMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // The header must hold its caption with the sort arrow, which any column may come to show.
    const bool indicator = head->isSortIndicatorShown();
    head->setSortIndicatorShown(true);
    const std::vector<tunedeck::Column>& columns = model_->list().columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const tunedeck::Column& column = columns[static_cast<std::size_t>(c)];
        int width = static_cast<int>(std::lround(column.widthTwips * scale / twipsPerPixelX));
        width = std::max(width, head->sectionSizeHint(c));
        if (!column.sample.empty())
            width = std::max(width, fontMetrics().horizontalAdvance(QString::fromStdString(column.sample)) +
                                        textMargins);
        head->resizeSection(c, width);
    }
    head->setSortIndicatorShown(indicator);
}

void SongListView::flushSelection() {
    if (selectionPending_)
        applySelection();
}

void SongListView::scheduleSelection() {
    if (syncing_ || selectionPending_)
        return;
    // A command may change many rows one by one; the view follows once, with ranges.
    selectionPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (selectionPending_)
            applySelection();
    });
}

void SongListView::applySelection() {
    selectionPending_ = false;
    if (model_->frozen())
        return;
    const tunedeck::ListView& list = model_->list();
    const int lastColumn = model_->columnCount() - 1;
    QItemSelection selection;
    if (list.selectedCount() > 0) {
        // Qt's rows are the shown ones; a hidden row is never selected.
        const int n = list.shownCount();
        for (int r = 0; r < n; ++r) {
            if (!list.shownAt(r)->selected())
                continue;
            int end = r;
            while (end + 1 < n && list.shownAt(end + 1)->selected())
                ++end;
            selection.append(QItemSelectionRange(model_->index(r, 0), model_->index(end, lastColumn)));
            r = end;
        }
    }
    QScopedValueRollback guard(syncing_, true);
    // Clearing first keeps Qt's change computation linear: one side of it is always empty.
    selectionModel()->clearSelection();
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
}

void SongListView::applyCurrent() {
    if (syncing_ || changing_ > 0 || model_->frozen())
        return;
    QScopedValueRollback guard(syncing_, true);
    const QModelIndex at = model_->indexOf(model_->list().current());
    if (selectionModel()->currentIndex() != at)
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
}

void SongListView::applySortIndicator() {
    const tunedeck::ListView& list = model_->list();
    header()->setSortIndicatorShown(list.sorted());
    header()->setSortIndicator(list.sorted() ? list.sortKey() : -1,
                               list.sortOrder() == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void SongListView::dropViewSelection() {
    QScopedValueRollback guard(syncing_, true);
    selectionModel()->clearSelection();
}

void SongListView::takeUserSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (syncing_ || changing_ > 0)
        return;
    QScopedValueRollback guard(syncing_, true);
    tunedeck::ListView& list = model_->list();
    for (const QItemSelectionRange& range : deselected)
        for (int r = range.top(); r <= range.bottom(); ++r)
            list.setSelected(list.shownAt(r), false);
    for (const QItemSelectionRange& range : selected)
        for (int r = range.top(); r <= range.bottom(); ++r)
            list.setSelected(list.shownAt(r), true);
}

void SongListView::takeUserCurrent(const QModelIndex& current) {
    if (syncing_ || changing_ > 0)
        return;
    QScopedValueRollback guard(syncing_, true);
    model_->list().setCurrent(model_->rowAt(current));
}

void SongListView::keyPressEvent(QKeyEvent* event) {
    if (takeEditorKey(event))
        return;
    flushSelection();
    if (const int code = legacyKeyCode(event->key()))
        emit keyDown(code);
    // These keys belong to the Edit menu's items; the view's own copy and select-all must not act when
    // those items are off.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        emit renameKey();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            clearBeforeReplacing();
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void SongListView::clearBeforeReplacing() {
    // Qt replaces a selection by comparing it range by range with the new one, which takes minutes on a
    // scattered selection of 100,000 rows. Emptying it first is the same change for the core, and fast.
    if (selectionModel()->selection().size() > kManyRanges)
        selectionModel()->clearSelection();
}

void SongListView::mousePressEvent(QMouseEvent* event) {
    flushSelection();
    const QModelIndex at = indexAt(event->position().toPoint());
    // A press on a selected row may start a drag of the whole selection, and keeps it.
    const bool keeps = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ||
                       (at.isValid() && selectionModel()->isSelected(at));
    if (!keeps)
        clearBeforeReplacing();
    QTreeView::mousePressEvent(event);
}
