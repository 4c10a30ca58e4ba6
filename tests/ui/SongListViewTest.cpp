#include "views/SongListView.h"
#include "UiTest.h"
#include "desktop/FontScale.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using tunedeck::Align;
using tunedeck::ListView;
using tunedeck::SongRow;
using tunedeck::SortKind;

namespace {

constexpr double kTwipsPerPixel = 15;

std::vector<tunedeck::Column> columns() {
    return {{"Name", 3175, Align::Left, SortKind::Text},
            {"Artist", 2117, Align::Left, SortKind::Text},
            {"Size", 882, Align::Right, SortKind::Number}};
}

class SongListViewTest : public ::testing::Test, protected uitest::WithApp {
protected:
    void SetUp() override {
        uitest::app();
        for (const char* name : {"d", "a", "c", "b", "e"}) {
            SongRow* row = list.add(name);
            row->setSubItem(1, std::string("artist ") + name);
        }
        view.resize(600, 300);
        view.show();
        QCoreApplication::processEvents();
    }

    QPoint centreOf(int row) const { return view.visualRect(view.listModel()->index(row, 0)).center(); }

    std::vector<int> viewSelectedRows() const {
        std::vector<int> rows;
        for (const QModelIndex& i : view.selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<int> coreSelectedRows() const {
        std::vector<int> rows;
        for (SongRow* row : list.selectedRows())
            rows.push_back(row->position());
        return rows;
    }

    ListView list{columns()};
    SongListView view{list, kTwipsPerPixel};
    uitest::ModelChecks checks{view.listModel()};

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// The pane is a report view: no root decoration, uniform rows, extended row selection, no sorting of its
// own, and header sections resizable by the user, as wide as the columns' twips grown with the font, or
// as their captions need where that is more.
TEST_F(SongListViewTest, IsAReportViewWithTheColumnsWidths) {
    EXPECT_FALSE(view.rootIsDecorated());
    EXPECT_TRUE(view.uniformRowHeights());
    EXPECT_FALSE(view.isSortingEnabled());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    const double grown = FontScale::of(view.font(), kTwipsPerPixel, kTwipsPerPixel).x;
    const double widths[] = {211.7, 141.1, 58.8}; // 3175, 2117 and 882 twips at 15 twips a pixel
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(view.header()->sectionSize(c), std::max(static_cast<int>(std::lround(widths[c] * grown)),
                                                          view.header()->sectionSizeHint(c)))
            << c;
        EXPECT_EQ(view.header()->sectionResizeMode(c), QHeaderView::Interactive) << c;
    }
    EXPECT_EQ(view.listModel()->headerData(2, Qt::Horizontal).toString(), "Size");
}

// Clicks and control-clicks select rows in the core list and make the clicked row its current row.
TEST_F(SongListViewTest, UserSelectionIsWrittenIntoTheCore) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(3));
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.current(), list.at(3));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{3}));
    EXPECT_EQ(list.current(), list.at(1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(4));
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{1, 2, 3, 4}));
}

// What the core selects shows in the view, and showing it writes nothing back: the core keeps exactly
// the rows it chose, through single rows, select-all, invert and clear.
TEST_F(SongListViewTest, CoreSelectionShowsWithoutEcho) {
    list.setSelected(list.at(0), true);
    list.setSelected(list.at(2), true);
    list.setSelected(list.at(3), true);
    view.flushSelection();
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{0, 2, 3}));

    list.invertSelection();
    QCoreApplication::processEvents(); // the view follows by itself at the next turn of the loop
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{1, 4}));
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{1, 4}));

    list.selectAll();
    view.flushSelection();
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    list.clearSelection();
    view.flushSelection();
    EXPECT_TRUE(viewSelectedRows().empty());
    EXPECT_EQ(list.selectedCount(), 0);
}

// The core's current row becomes the view's current index without selecting it.
TEST_F(SongListViewTest, CoreCurrentRowShowsWithoutSelecting) {
    list.setCurrent(list.at(2));
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(list.selectedCount(), 0);
    list.setCurrent(nullptr);
    EXPECT_FALSE(view.currentIndex().isValid());
}

// After the core rearranges the list, the view's selection and current row are on the same songs.
TEST_F(SongListViewTest, SelectionStaysOnItsSongsThroughASort) {
    SongRow* c = list.at(2);
    SongRow* e = list.at(4);
    list.setSelected(c, true);
    list.setSelected(e, true);
    list.setCurrent(c);
    view.flushSelection();
    list.setSortKey(0);
    list.setSorted(true); // a b c d e
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{c->position(), e->position()}));
    EXPECT_EQ(view.currentIndex().row(), c->position());
    EXPECT_TRUE(c->selected());
    EXPECT_TRUE(e->selected());
    EXPECT_EQ(list.selectedCount(), 2);
}

// A list refilled in bulk shows, after the thaw, the selection and current row the core set meanwhile.
TEST_F(SongListViewTest, RefilledListShowsTheCoresSelection) {
    list.beginUpdate();
    list.clear();
    for (const char* name : {"x", "y", "z"})
        list.add(name);
    list.setSelected(list.at(1), true);
    list.setCurrent(list.at(2));
    list.endUpdate();
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{1}));
}

// A header click reports the column's 1-based position; the sort indicator shows the core's arrangement,
// not the flip the header makes on its own.
TEST_F(SongListViewTest, HeaderClickReportsPositionAndIndicatorFollowsTheCore) {
    QSignalSpy clicks(&view, &SongListView::columnClick);
    QHeaderView* head = view.header();
    const QPoint artist(head->sectionViewportPosition(1) + head->sectionSize(1) / 2, head->height() / 2);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, artist);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(head->isSortIndicatorShown()); // the core has not arranged the list

    list.setSortKey(2);
    list.setSortOrder(1);
    list.setSorted(true);
    EXPECT_TRUE(head->isSortIndicatorShown());
    EXPECT_EQ(head->sortIndicatorSection(), 2);
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, artist);
    EXPECT_EQ(head->sortIndicatorSection(), 2);
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder);
}

struct KeyCase {
    Qt::Key key;
    int code;
};

class SongListViewKeyTest : public SongListViewTest, public ::testing::WithParamInterface<KeyCase> {};

// Key presses reach the pane's KeyDown handler with the old key codes.
TEST_P(SongListViewKeyTest, KeyDownCarriesTheKeyCode) {
    QSignalSpy keys(&view, &SongListView::keyDown);
    QTest::keyClick(&view, GetParam().key);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).toInt(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Keys, SongListViewKeyTest,
                         ::testing::Values(KeyCase{Qt::Key_Return, 13}, KeyCase{Qt::Key_Enter, 13},
                                           KeyCase{Qt::Key_Delete, 46}, KeyCase{Qt::Key_F2, 113},
                                           KeyCase{Qt::Key_Down, 40}, KeyCase{Qt::Key_A, 65}));

// Mouse releases report the button (1 left, 2 right) after the view has taken the click, and a
// double-click reports itself.
TEST_F(SongListViewTest, MouseReleaseAndDoubleClickReachTheHandlers) {
    QSignalSpy ups(&view, &SongListView::mouseUp);
    QSignalSpy doubles(&view, &SongListView::dblClick);
    SongRow* seenCurrent = nullptr;
    QObject::connect(&view, &SongListView::mouseUp, [&] { seenCurrent = list.current(); });
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, centreOf(2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    ASSERT_EQ(ups.count(), 2);
    EXPECT_EQ(ups.at(0).at(0).toInt(), 2);
    EXPECT_EQ(ups.at(1).at(0).toInt(), 1);
    EXPECT_EQ(seenCurrent, list.at(1));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_EQ(doubles.count(), 1);
}

// Gaining the focus is reported, except when a closing pop-up menu hands it back.
TEST_F(SongListViewTest, FocusInIsReportedButNotAfterAPopup) {
    QSignalSpy focus(&view, &SongListView::gotFocus);
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&view, &tab);
    QFocusEvent popup(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(&view, &popup);
    EXPECT_EQ(focus.count(), 1);
}

// On a scattered selection of many ranges, a plain click or arrow key still leaves just the one row
// selected in the core, a control-click still adds to it, and a press on a selected row keeps it whole.
TEST_F(SongListViewTest, ReplacingAScatteredSelectionLeavesOneRow) {
    for (int i = 0; i < 300; ++i)
        list.add("more" + std::to_string(i));
    const auto scatter = [&] {
        list.clearSelection();
        for (int r = 0; r < list.count(); r += 2)
            list.setSelected(list.at(r), true);
        view.flushSelection();
        ASSERT_GT(view.selectionModel()->selection().size(), 64);
    };
    scatter();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    EXPECT_EQ(list.selectedCount(), 154);
    scatter();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    EXPECT_EQ(list.selectedCount(), 153);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    scatter();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{1}));
    scatter();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(coreSelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(list.current(), list.at(2));
}

// When the core removes or inserts rows, the view's own shifting of its current index and selection
// writes nothing into the core: removing the current row leaves no current row, and the other rows keep
// their selection.
TEST_F(SongListViewTest, RowChangesOfTheCoreAreNotTakenAsTheUsers) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(4));
    SongRow* kept = list.at(2);
    list.remove(list.at(4)); // the current row
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_EQ(list.selectedRows(), (std::vector<SongRow*>{kept}));
    list.insert(0, "new");
    EXPECT_EQ(list.selectedRows(), (std::vector<SongRow*>{kept}));
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{kept->position()}));
    EXPECT_EQ(list.current(), nullptr);
}

// Control-C and Control-A belong to the Edit menu: the view's own copy to the desktop clipboard and its
// own select-all do not act.
TEST_F(SongListViewTest, EditKeysAreLeftToTheMenu) {
    QGuiApplication::clipboard()->setText("before");
    list.setCurrent(list.at(1));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(list.selectedCount(), 0);
}
