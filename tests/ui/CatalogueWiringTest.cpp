#include "Mp3Maker.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "app/MenuBinder.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include <filesystem>

using tunedeck::Form1;
using tunedeck::Pane;
using tunedeck::TreeNode;
using tunedeck::test::TempDir;

namespace {

// The real window over a small library: two songs in Jazz, one in Rock, one at the top.
class CatalogueWiringTest : public ::testing::Test, protected uitest::WithApp {
protected:
    CatalogueWiringTest() { platform.window = &window; }

    static std::string makeLibrary(const TempDir& dir) {
        for (const char* song :
             {"music/Top.mp3", "music/Jazz/Blue.mp3", "music/Jazz/Alpha.mp3", "music/Rock/Loud.mp3"}) {
            std::filesystem::create_directories(std::filesystem::path(dir.file(song)).parent_path());
            tunedeck::sample::writeSilentMp3(dir.file(song), 4000);
        }
        std::filesystem::create_directories(dir.file("playlists"));
        return dir.file("music");
    }

    void SetUp() override {
        ASSERT_TRUE(form.Form_Load());
        window.resize(800, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }

    TreeNode* node(const std::string& text) const {
        return uitest::nodeByText(form.playlistview.topLevel(), text);
    }

    // Names in the order the view shows them.
    static std::vector<std::string> shown(const SongListView* view) {
        std::vector<std::string> out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out.push_back(view->model()->index(r, 0).data().toString().toStdString());
        return out;
    }

    void clickHeader(SongListView* view, int section) {
        QHeaderView* head = view->header();
        const QPoint at(head->sectionViewportPosition(section) + head->sectionSize(section) / 2,
                        head->height() / 2);
        QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    TempDir dir;
    uitest::WindowPlatform platform;
    Form1 form{uitest::inFolder(platform, dir, makeLibrary(dir))};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// The scan fills the upper list and the tree, and panel 1 counts the songs.
TEST_F(CatalogueWiringTest, StartUpShowsTheLibrary) {
    EXPECT_EQ(window.songview()->model()->rowCount(), 4);
    EXPECT_EQ(window.panel(1)->text().toStdString(), form.StatusBar1.panelText(1));
    EXPECT_EQ(window.panel(1)->text().left(9), "4 Song(s)");
    EXPECT_EQ(window.playlistview()->model()->rowCount(), 2);
}

// Opening a branch with its sign and clicking a folder node inside it lists that folder's songs below,
// numbered in walk order, with panel 2 naming the node.
TEST_F(CatalogueWiringTest, ClickingAFolderNodeListsItsSongs) {
    PlaylistTreeView* tree = window.playlistview();
    tree->expand(tree->treeModel()->indexOf(node("Groups")));
    tree->expand(tree->treeModel()->indexOf(node("Categories")));
    EXPECT_EQ(form.currentNode, node("Categories"));
    TreeNode* jazz = node("Jazz");
    ASSERT_NE(jazz, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->treeModel()->indexOf(jazz)).center());
    EXPECT_EQ(form.currentNode, jazz);
    EXPECT_EQ(form.playlistview.selectedItem(), jazz);
    EXPECT_EQ(window.songview2()->model()->rowCount(), 2);
    EXPECT_EQ(window.songview2()->model()->index(0, 1).data().toString(), "001");
    EXPECT_NE(window.panel(2)->text().indexOf("2 Song(s) in 'Jazz'"), -1)
        << window.panel(2)->text().toStdString();
}

// Header clicks arrange the upper list through the core: ascending, then descending on a second click,
// and the header's indicator says so.
TEST_F(CatalogueWiringTest, HeaderClicksArrangeTheList) {
    SongListView* list = window.songview();
    clickHeader(list, 0);
    EXPECT_TRUE(form.songview.sorted());
    EXPECT_EQ(shown(list), (std::vector<std::string>{"Alpha", "Blue", "Loud", "Top"}));
    EXPECT_EQ(list->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(list, 0);
    EXPECT_EQ(shown(list), (std::vector<std::string>{"Top", "Loud", "Blue", "Alpha"}));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// Focus on a pane tells the core which pane the commands act on; focus on the upper list hides "By
// Order" in both Arrange menus, focus on the lower one shows it again.
TEST_F(CatalogueWiringTest, FocusChoosesThePaneAndTheArrangeItems) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.songview()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form.focusControl, Pane::songview);
    EXPECT_FALSE(window.menus()->action("itemsort2", 1)->isVisible());
    EXPECT_FALSE(window.menus()->action("itemsort", 1)->isVisible());
    window.songview2()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form.focusControl, Pane::songview2);
    EXPECT_TRUE(window.menus()->action("itemsort2", 1)->isVisible());
    window.playlistview()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.focusControl, Pane::playlistview);
}

// The View menu's Arrange items arrange the focused list through the core.
TEST_F(CatalogueWiringTest, ArrangeMenuSortsTheFocusedList) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.songview()->setFocus(Qt::MouseFocusReason);
    window.menus()->action("itemsort2", 0)->trigger();
    EXPECT_EQ(shown(window.songview()), (std::vector<std::string>{"Alpha", "Blue", "Loud", "Top"}));
}
