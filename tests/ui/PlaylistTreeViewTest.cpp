#include "views/PlaylistTreeView.h"
#include "UiTest.h"
#include "catalogue/NodeKinds.h"
#include "views/Icons.h"

#include <QSignalSpy>
#include <QTest>

using tunedeck::TreeNode;
using tunedeck::TreePicture;
using tunedeck::TreeView;

namespace {

// The shape the program's tree has: two top-level headings, three group headings, folder nodes.
class TreeFixture : public ::testing::Test, protected uitest::WithApp {
protected:
    TreeFixture() {
        groups =
            tree.add(nullptr, tunedeck::kGroupTag, "Groups", TreePicture::TopNode, TreePicture::OpenNode);
        custom = tree.add(nullptr, tunedeck::kPersonalTag, "Personal Playlists", TreePicture::TopNode,
                          TreePicture::OpenNode);
        albums = tree.add(groups, "Level3", "Albums", TreePicture::GroupNode, TreePicture::OpenNode);
        categories = tree.add(groups, "Level1", "Categories", TreePicture::GroupNode, TreePicture::OpenNode);
        jazz = tree.add(categories, "", "Jazz", TreePicture::ItemNode);
        rock = tree.add(categories, "", "Rock", TreePicture::ItemNode);
    }

    // The tree as the model shows it: "text(children...)" per node, top level joined by spaces.
    std::string shape(const QAbstractItemModel& m, const QModelIndex& parent = {}) const {
        std::string out;
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex at = m.index(r, 0, parent);
            if (!out.empty())
                out += " ";
            out += m.data(at).toString().toStdString();
            if (m.rowCount(at) > 0)
                out += "(" + shape(m, at) + ")";
        }
        return out;
    }

    TreeView tree;
    TreeNode* groups;
    TreeNode* custom;
    TreeNode* albums;
    TreeNode* categories;
    TreeNode* jazz;
    TreeNode* rock;
};

class TreeModelTest : public TreeFixture {
protected:
    TreeModel model{tree};
};

class PlaylistTreeViewTest : public TreeFixture {
protected:
    void SetUp() override {
        view.resize(300, 400);
        view.show();
        QCoreApplication::processEvents();
    }
    QModelIndex at(const TreeNode* node) const { return view.treeModel()->indexOf(node); }

    PlaylistTreeView view{tree};
    uitest::ModelChecks checks{view.treeModel()};

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// Inserts at any depth, removals (of the selected node too) and a full reset reach the model in a form
// the model tester accepts, and the model's tree is then the core's.
TEST_F(TreeModelTest, FollowsInsertRemoveAndReset) {
    uitest::ModelCheck check(&model);
    EXPECT_EQ(shape(model), "Groups(Albums Categories(Jazz Rock)) Personal Playlists");
    tree.add(custom, "/p/Party.m3u", "Party", TreePicture::ItemNode);
    tree.add(albums, "", "Live", TreePicture::ItemNode);
    EXPECT_EQ(shape(model), "Groups(Albums(Live) Categories(Jazz Rock)) Personal Playlists(Party)");
    tree.select(jazz);
    tree.remove(jazz);
    EXPECT_EQ(tree.selectedItem(), rock);
    tree.remove(categories);
    EXPECT_EQ(shape(model), "Groups(Albums(Live)) Personal Playlists(Party)");
    EXPECT_EQ(model.parent(model.index(0, 0, model.index(1, 0))), model.index(1, 0));
    tree.clear();
    EXPECT_EQ(model.rowCount(), 0);
    tree.add(nullptr, tunedeck::kGroupTag, "Groups", TreePicture::TopNode, TreePicture::OpenNode);
    EXPECT_EQ(shape(model), "Groups");
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

// In a batch the nodes added under shown nodes reach the model as one insert a parent, when the event loop
// runs or anything else changes, and at the batch's end; meanwhile the model is the tree as it was, plus
// what it has been told. A node added under a held node comes with it.
TEST_F(TreeModelTest, BatchHandsNewNodesOverInBunches) {
    uitest::ModelCheck check(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    {
        TreeView::Batch batch(tree);
        TreeNode* live = tree.add(albums, "", "Live", TreePicture::ItemNode);
        tree.nodeChanged(live);
        tree.add(albums, "", "Studio", TreePicture::ItemNode);
        tree.add(live, "", "Encore", TreePicture::ItemNode);
        tree.add(categories, "", "Pop", TreePicture::ItemNode);
        EXPECT_EQ(shape(model), "Groups(Albums Categories(Jazz Rock)) Personal Playlists");
        EXPECT_FALSE(model.indexOf(live).isValid());
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(changed.count(), 0);

        QCoreApplication::processEvents();
        EXPECT_EQ(shape(model),
                  "Groups(Albums(Live(Encore) Studio) Categories(Jazz Rock Pop)) Personal Playlists");
        EXPECT_EQ(inserted.count(), 2);

        // Choosing a held node first hands it over, so the view can show it chosen.
        TreeNode* party = tree.add(custom, "/p/Party.m3u", "Party", TreePicture::ItemNode);
        tree.select(party);
        EXPECT_EQ(model.indexOf(tree.selectedItem()), model.index(0, 0, model.index(1, 0)));
        tree.add(categories, "", "Soul", TreePicture::ItemNode);
        tree.remove(jazz);
        EXPECT_EQ(shape(model),
                  "Groups(Albums(Live(Encore) Studio) Categories(Rock Pop Soul)) Personal Playlists(Party)");
        tree.add(albums, "", "Demo", TreePicture::ItemNode);
    }
    EXPECT_EQ(shape(model),
              "Groups(Albums(Live(Encore) Studio Demo) Categories(Rock Pop Soul)) Personal Playlists(Party)");
    EXPECT_EQ(inserted.count(), 5);
    // Out of a batch, each add is told at once.
    tree.add(albums, "", "Bootleg", TreePicture::ItemNode);
    EXPECT_EQ(model.rowCount(model.indexOf(albums)), 4);
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
}

// A node shows its expanded picture while its Expanded flag is set and its own picture otherwise; a node
// without an expanded picture keeps its own.
TEST_F(TreeModelTest, PictureFollowsTheExpandedFlag) {
    const auto picture = [&](const TreeNode* node) {
        return model.data(model.indexOf(node), Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    EXPECT_EQ(picture(custom), Icons::picture(TreePicture::TopNode).cacheKey());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    tree.setExpanded(custom, true);
    EXPECT_EQ(picture(custom), Icons::picture(TreePicture::OpenNode).cacheKey());
    EXPECT_EQ(changed.count(), 1);
    tree.setExpanded(jazz, true);
    EXPECT_EQ(picture(jazz), Icons::picture(TreePicture::ItemNode).cacheKey());
    tree.setExpanded(custom, false);
    EXPECT_EQ(picture(custom), Icons::picture(TreePicture::TopNode).cacheKey());
}

// Opening and closing a branch in the view sets the core's Expanded flag; opening it is reported as the
// tree's Expand gesture, and the core's own changes to the flag open the branch without that report.
TEST_F(PlaylistTreeViewTest, BranchExpansionIsKeptInStepBothWays) {
    QSignalSpy expands(&view, &PlaylistTreeView::nodeExpand);
    view.expand(at(groups));
    EXPECT_TRUE(groups->expanded());
    ASSERT_EQ(expands.count(), 1);
    EXPECT_EQ(expands.at(0).at(0).value<TreeNode*>(), groups);
    view.collapse(at(groups));
    EXPECT_FALSE(groups->expanded());

    tree.setExpanded(groups, true);
    tree.setExpanded(categories, true);
    EXPECT_TRUE(view.isExpanded(at(groups)));
    EXPECT_TRUE(view.isExpanded(at(categories)));
    EXPECT_EQ(expands.count(), 1);
    // A childless node's flag only marks what the lower list shows.
    tree.setExpanded(jazz, true);
    EXPECT_FALSE(view.isExpanded(at(jazz)));
}

// The view expanding everything ("*") leaves the flags of childless nodes alone: they mark the node the
// lower list shows, so a flagged leaf would never load again.
TEST_F(PlaylistTreeViewTest, ExpandAllLeavesChildlessNodesUnmarked) {
    QSignalSpy expands(&view, &PlaylistTreeView::nodeExpand);
    view.setCurrentIndex(at(groups));
    view.expandRecursively(at(groups));
    QTest::keyClick(&view, Qt::Key_Asterisk);
    EXPECT_TRUE(categories->expanded());
    EXPECT_FALSE(jazz->expanded());
    EXPECT_FALSE(rock->expanded());
    for (const QList<QVariant>& signal : expands)
        EXPECT_TRUE(signal.at(0).value<TreeNode*>()->hasChildren());
    view.collapseAll();
    EXPECT_FALSE(jazz->expanded());
}

// A click selects the node in the core and is reported as a node click; the core's selection moves the
// view's.
TEST_F(PlaylistTreeViewTest, SelectionAndClicksReachTheCore) {
    QSignalSpy clicks(&view, &PlaylistTreeView::nodeClick);
    tree.setExpanded(groups, true);
    tree.setExpanded(categories, true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(at(rock)).center());
    EXPECT_EQ(tree.selectedItem(), rock);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<TreeNode*>(), rock);

    tree.select(custom);
    EXPECT_EQ(view.currentIndex(), at(custom));
    EXPECT_TRUE(view.selectionModel()->isSelected(at(custom)));
    EXPECT_FALSE(view.selectionModel()->isSelected(at(rock)));
    EXPECT_EQ(clicks.count(), 1);

    // Removing the selected node leaves the view on the node the core selects next.
    tree.select(jazz);
    tree.remove(jazz);
    EXPECT_EQ(view.currentIndex(), at(rock));
}

// Enter reaches the tree's KeyDown handler as 13 and its KeyPress handler as 13; Delete as KeyDown 46.
TEST_F(PlaylistTreeViewTest, EnterAndDeleteReachTheKeyHandlers) {
    QSignalSpy downs(&view, &PlaylistTreeView::keyDown);
    QSignalSpy presses(&view, &PlaylistTreeView::keyPress);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(downs.count(), 2);
    EXPECT_EQ(downs.at(0).at(0).toInt(), 13);
    EXPECT_EQ(downs.at(1).at(0).toInt(), 46);
    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(presses.at(0).at(0).toInt(), 13);
}

// A right-button release is reported as button 2, after the view has taken the press.
TEST_F(PlaylistTreeViewTest, RightReleaseIsReportedAsButtonTwo) {
    QSignalSpy ups(&view, &PlaylistTreeView::mouseUp);
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(at(custom)).center());
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups.at(0).at(0).toInt(), 2);
}

namespace {

struct SelectionCounter : tunedeck::TreeObserver {
    int changes = 0;
    void selectionChanged() override { ++changes; }
};

} // namespace

// Removing the selected node moves the core's selection once, to the node the core chooses; the view's
// own move of its current index during the removal is not taken as a click.
TEST_F(PlaylistTreeViewTest, RemovalSelectsOnlyWhatTheCoreChooses) {
    tree.setExpanded(groups, true);
    tree.setExpanded(categories, true);
    TreeNode* pop = tree.add(categories, "", "Pop", TreePicture::ItemNode);
    tree.select(rock);
    SelectionCounter counter;
    tunedeck::Connection observing = tree.addObserver(&counter);
    tree.remove(rock);
    observing.disconnect();
    EXPECT_EQ(tree.selectedItem(), pop);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(view.currentIndex(), at(pop));
}
