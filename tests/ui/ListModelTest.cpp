#include "views/ListModel.h"
#include "UiTest.h"
#include "catalogue/SongRows.h"

#include <QBrush>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QSignalSpy>

using tunedeck::Align;
using tunedeck::ListView;
using tunedeck::SongRow;
using tunedeck::SortKind;

namespace {

std::vector<tunedeck::Column> columns() {
    return {{"Name", 3175, Align::Left, SortKind::Text},
            {"#", 282, Align::Centre, SortKind::Number},
            {"Size", 882, Align::Right, SortKind::Number}};
}

class ListModelTest : public ::testing::Test, protected uitest::WithApp {
protected:
    void SetUp() override { uitest::app(); }

    SongRow* add(const std::string& name, const std::string& order) {
        SongRow* row = list.add(name);
        row->setSubItem(1, order);
        row->setSubItem(2, "1KB");
        list.rowChanged(row);
        return row;
    }

    // What the model shows in column 0, top to bottom.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.push_back(model.data(model.index(r, 0)).toString().toStdString());
        return out;
    }

    std::vector<std::string> core() const {
        std::vector<std::string> out;
        for (SongRow* row : list.rows())
            out.push_back(row->text);
        return out;
    }

    ListView list{columns()};
    ListModel model{list};
};

} // namespace

// Every kind of change of the core list reaches the model in a form the model tester accepts, and the
// model then shows the core's rows in the core's order.
TEST_F(ListModelTest, FollowsEveryChangeOfTheCoreList) {
    uitest::ModelCheck check(&model);
    add("delta", "004");
    add("alpha", "001");
    list.insert(1, "charlie");
    EXPECT_EQ(shown(), core());

    list.setSortKey(0);
    list.setSorted(true); // a reorder
    EXPECT_EQ(shown(), (std::vector<std::string>{"alpha", "charlie", "delta"}));
    add("bravo", "002"); // lands at its sorted place
    EXPECT_EQ(shown(), core());

    SongRow* alpha = list.at(0);
    alpha->text = "echo"; // moves to the end
    list.rowChanged(alpha);
    EXPECT_EQ(shown(), core());

    list.setSortOrder(1);
    EXPECT_EQ(shown(), core());
    list.remove(list.at(1));
    EXPECT_EQ(shown(), core());
    list.removeIf([](const SongRow& row) { return row.text == "echo" || row.text == "bravo"; });
    EXPECT_EQ(shown(), core());
    list.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

// While the core fills a list in bulk, the view sees no rows at all, so nothing can read a half-built
// list; the thaw brings every row at once.
TEST_F(ListModelTest, BulkFillingShowsNoRowsUntilTheThaw) {
    uitest::ModelCheck check(&model);
    add("old", "001");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    list.beginUpdate();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    for (int i = 0; i < 50; ++i)
        add("song" + std::to_string(i), std::to_string(i));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.frozen());
    list.endUpdate();
    EXPECT_FALSE(model.frozen());
    EXPECT_EQ(model.rowCount(), 51);
    EXPECT_EQ(shown(), core());
    EXPECT_EQ(resets.count(), 2);
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

// A persistent index (the view's current cell, an open editor) stays on its row and column when the core
// rearranges the list.
TEST_F(ListModelTest, ReorderKeepsPersistentIndexesOnTheirRows) {
    uitest::ModelCheck check(&model);
    add("c", "3");
    SongRow* b = add("b", "2");
    add("a", "1");
    const QPersistentModelIndex atB = model.index(b->position(), 2);
    list.setSortKey(1);
    list.setSorted(true);
    EXPECT_EQ(atB.row(), b->position());
    EXPECT_EQ(atB.column(), 2);
    EXPECT_EQ(model.rowAt(atB), b);
    list.setSortOrder(1);
    EXPECT_EQ(model.rowAt(atB), b);
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

struct MoveCase {
    const char* name;
    std::vector<std::string> orders; // the "#" texts of the rows, added in this order
    int changed;                     // which of them gets a new order text
    std::string newOrder;
};

class ListModelMoveTest : public ListModelTest, public ::testing::WithParamInterface<MoveCase> {};

// A row whose sort text changes while the list is sorted moves where the core puts it, in both
// directions and to either end, and an index held on it follows it.
TEST_P(ListModelMoveTest, ChangedRowMovesWithTheCore) {
    const MoveCase& c = GetParam();
    list.setSortKey(1);
    list.setSorted(true);
    std::vector<SongRow*> rows;
    for (const std::string& order : c.orders)
        rows.push_back(add("row" + order, order));
    uitest::ModelCheck check(&model);
    SongRow* moving = rows[static_cast<std::size_t>(c.changed)];
    const QPersistentModelIndex held = model.index(moving->position(), 0);
    moving->setSubItem(1, c.newOrder);
    list.rowChanged(moving);
    EXPECT_EQ(shown(), core());
    EXPECT_EQ(held.row(), moving->position());
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

INSTANTIATE_TEST_SUITE_P(Moves, ListModelMoveTest,
                         ::testing::Values(MoveCase{"DownByOne", {"1", "2", "3", "4"}, 1, "3.5"},
                                           MoveCase{"UpByOne", {"1", "2", "3", "4"}, 2, "1.5"},
                                           MoveCase{"ToTheEnd", {"1", "2", "3", "4"}, 0, "9"},
                                           MoveCase{"ToTheTop", {"1", "2", "3", "4"}, 3, "0"},
                                           MoveCase{"StaysPut", {"1", "2", "3"}, 1, "2"}),
                         [](const ::testing::TestParamInfo<MoveCase>& p) {
                             return std::string(p.param.name);
                         });

// Cells carry their column's alignment, the song picture sits in the first column only, and the drop
// highlight paints its own row and no other.
TEST_F(ListModelTest, CellsShowAlignmentPictureAndDropHighlight) {
    SongRow* a = add("a", "001");
    add("b", "002");
    const auto align = [&](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignLeft);
    EXPECT_EQ(align(1), Qt::AlignHCenter);
    EXPECT_EQ(align(2), Qt::AlignRight);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "#");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    list.setDropHighlight(a);
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::BackgroundRole).isValid());
    list.setDropHighlight(list.at(1));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(model.data(model.index(1, 2), Qt::BackgroundRole).isValid());
    // The old row and the new one are repainted.
    EXPECT_EQ(changed.count(), 3);
}

// The editor starts from the name as the model shows it, and the core reads an edit that gives that text
// back as unchanged: the two agree for every kind of byte that is not UTF-8.
TEST_F(ListModelTest, ShowsNamesAsTheCoreReadsThemBack) {
    const std::string names[] = {
        "plain",
        "caf\xC3\xA9",
        "caf\xE9",
        "\xE9\xE9",
        "\xC3",
        "\xC3(",
        "\xE2\x82(",
        "\xF0\x9F\x98",
        "\xED\xA0\x80",
        "\xC0\xAF",
        "\xF4\x90\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xEF\xBF\xBE",
        "\x80x\xBF",
        "\xEF\xBB\xBF"
        "bom",
        "x\xEF\xBB\xBF",
        "\xEF\xBB(",
        "\xF0\x90\x80\x80",
        "\xFE\xFF",
    };
    for (const std::string& name : names)
        add(name, "001");
    for (int r = 0; r < model.rowCount(); ++r) {
        const std::string& bytes = list.at(r)->text;
        EXPECT_EQ(model.data(model.index(r, 0), Qt::EditRole).toString().toStdString(),
                  tunedeck::catalogue::shownText(bytes))
            << ::testing::PrintToString(bytes);
    }
}
