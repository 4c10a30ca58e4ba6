#include "app/MainWindow.h"
#include "FakePlatform.h"
#include "TempDir.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MenuBinder.h"
#include "desktop/FontScale.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"
#include "views/SplitterBar.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <ostream>

using tunedeck::Form1;
using tunedeck::MenuItem;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;

namespace {

using uitest::inFolder;
using uitest::WindowPlatform;

class MainWindowTest : public ::testing::Test, protected uitest::WithApp {
protected:
    MainWindowTest() { platform.window = &window; }

    void load() {
        ASSERT_TRUE(form.Form_Load());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }

    // Each pane and bar stands where the core's geometry puts it.
    void expectPanesAsTheCoreLaysThemOut() const {
        const tunedeck::PaneGeometry& g = form.panes;
        EXPECT_EQ(window.songview()->geometry(), window.toPixels(g.songview));
        EXPECT_EQ(window.playlistview()->geometry(), window.toPixels(g.playlistview));
        EXPECT_EQ(window.songview2()->geometry(), window.toPixels(g.songview2));
        EXPECT_EQ(window.imgSplitter()->geometry(), window.toPixels(g.imgSplitter));
        EXPECT_EQ(window.imgSplitter2()->geometry(), window.toPixels(g.imgSplitter2));
    }

    static std::vector<std::string> headers(const SongListView* view) {
        std::vector<std::string> out;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            out.push_back(view->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }

    TempDir dir;
    WindowPlatform platform;
    Form1 form{inFolder(platform, dir)};
    MainWindow window{form};
};

void forEachItem(const MenuItem& parent, const std::function<void(const MenuItem&)>& f) {
    for (const auto& child : parent.children()) {
        f(*child);
        forEachItem(*child, f);
    }
}

} // namespace

// Start-up shows the window with its caption, the panes and bars where the core lays them out across the
// client area, the drag bar hidden and the status text the core set.
TEST_F(MainWindowTest, LoadShowsThePanesWhereTheCorePutsThem) {
    load();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), form.window.caption);
    EXPECT_TRUE(window.songview()->isVisible());
    EXPECT_TRUE(window.playlistview()->isVisible());
    EXPECT_TRUE(window.songview2()->isVisible());
    EXPECT_FALSE(window.picSplitter()->isVisible());
    expectPanesAsTheCoreLaysThemOut();
    EXPECT_EQ(window.songview()->width(), window.client()->width());
    EXPECT_EQ(form.window.clientWidthPx, window.client()->width());
    EXPECT_EQ(window.panel(1)->text().toStdString(), form.StatusBar1.panelText(1));
    EXPECT_EQ(window.panel(1)->width(), window.toPixelsX(form.StatusBar1.panel1Width()));
    // 1500 twips at 15 twips a pixel, frame included; so are the bounds the model asked for.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    EXPECT_EQ(window.minimumSize() + frame, QSize(100, 100));
    EXPECT_EQ(window.frameGeometry(),
              QRect(window.toPixelsX(form.window.left), window.toPixelsY(form.window.top),
                    window.toPixelsX(form.window.width), window.toPixelsY(form.window.height)));
    EXPECT_EQ(window.imgSplitter()->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(window.imgSplitter2()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(window.picSplitter()->palette().color(QPalette::Window), QColor(128, 128, 128));
}

// Every item of the core's menu tree has its action with the caption, shortcut and visibility the core
// gives it; the bar holds File, Edit, View and Help, and the pop-up is not among them.
TEST_F(MainWindowTest, MenusCarryEveryItemOfTheCoreTree) {
    int items = 0;
    forEachItem(form.menu.root(), [&](const MenuItem& item) {
        ++items;
        QAction* a = window.menus()->action(&item);
        ASSERT_NE(a, nullptr) << item.name;
        if (item.isSeparator()) {
            EXPECT_TRUE(a->isSeparator()) << item.name;
        } else {
            // A key the panes handle stands after a tab, where the menu draws shortcuts.
            const QString hint =
                QKeySequence(QString::fromStdString(item.keyHint), QKeySequence::PortableText).toString();
            EXPECT_EQ(a->text().toStdString(),
                      item.caption + (hint.isEmpty() ? "" : "\t" + hint.toStdString()))
                << item.name;
        }
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromStdString(item.shortcut))) << item.name;
        EXPECT_EQ(a->isVisible(), item.visible()) << item.name;
    });
    EXPECT_GT(items, 40);
    std::vector<std::string> bar;
    for (QAction* a : window.menuBar()->actions())
        bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit", "&View", "&Help"}));
    EXPECT_EQ(window.menus()->popup()->title(), "&Listview1ContextMenu");
    EXPECT_EQ(window.menus()->action("itemcut")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(window.menus()->action("itemselectall")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}

// The two song lists carry their layouts' headers; each column is at least its twips wide, and the Name
// column, whose caption is short, is its twips grown as much as the font is larger than the design font.
TEST_F(MainWindowTest, SongListsHaveTheirColumns) {
    EXPECT_EQ(headers(window.songview()),
              (std::vector<std::string>{"Name", "Artist", "Album", "Length", "Category", "Size"}));
    EXPECT_EQ(headers(window.songview2()),
              (std::vector<std::string>{"Name", "#", "Artist", "Album", "Length", "Category", "Size"}));
    const std::vector<int> upper = {3175, 2117, 2117, 706, 1058, 882};
    const std::vector<int> lower = {3175, 282, 2117, 2117, 882, 1058, 882};
    for (std::size_t c = 0; c < upper.size(); ++c)
        EXPECT_GE(window.songview()->header()->sectionSize(static_cast<int>(c)), window.toPixelsX(upper[c]));
    for (std::size_t c = 0; c < lower.size(); ++c)
        EXPECT_GE(window.songview2()->header()->sectionSize(static_cast<int>(c)), window.toPixelsX(lower[c]));
    const double grown = FontScale::of(window.songview()->font(), 15, 15).x;
    for (SongListView* view : {window.songview(), window.songview2()})
        EXPECT_EQ(view->header()->sectionSize(0), window.toPixelsX(3175 * grown));
}

// A new window size is reported to the core, which lays the panes out for the new client area.
TEST_F(MainWindowTest, ResizingLaysThePanesOutAgain) {
    load();
    window.resize(700, 520);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.window.clientWidthPx, window.client()->width());
    EXPECT_EQ(form.window.clientHeightPx - form.window.statusBarHeightPx, window.client()->height());
    EXPECT_EQ(form.window.width, window.frameGeometry().width() * 15.0);
    expectPanesAsTheCoreLaysThemOut();
    EXPECT_EQ(window.songview()->width(), window.client()->width());
    EXPECT_EQ(window.songview2()->geometry().right(), window.client()->width() - 1);
    EXPECT_EQ(window.playlistview()->geometry().bottom(), window.client()->height() - 1);
}

struct DragCase {
    const char* name;
    bool vertical; // the bar between the tree and songview2
    int movePx;    // how far the pointer goes across the bar
};

class SplitterDragTest : public MainWindowTest, public ::testing::WithParamInterface<DragCase> {};

// Dragging a grab bar with the mouse shows the grey drag bar where the core puts it while the panes stay,
// and the release moves the panes to the new split, bounded at 500 twips from the edges.
TEST_P(SplitterDragTest, DraggingMovesThePanesAsTheCoreLaysThemOut) {
    load();
    window.resize(700, 520);
    QCoreApplication::processEvents();
    const DragCase& c = GetParam();
    SplitterBar* bar = c.vertical ? window.imgSplitter2() : window.imgSplitter();
    const QRect before = window.songview()->geometry();
    const QPoint start(5, 5);
    const QPoint end = start + (c.vertical ? QPoint(c.movePx, 0) : QPoint(0, c.movePx));
    const int barStart = c.vertical ? form.panes.imgSplitter2.left : form.panes.imgSplitter.top;
    const int wanted = barStart + (c.vertical ? end.x() : end.y()) * 15;
    const int low = 500;
    const int high = c.vertical ? static_cast<int>(form.window.width) - 500 : form.clientHeight() - 500;
    const int split = std::clamp(wanted, low, high);

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(bar, end);
    EXPECT_TRUE(window.picSplitter()->isVisible());
    EXPECT_EQ(window.picSplitter()->geometry(), window.toPixels(form.panes.picSplitter));
    EXPECT_EQ(c.vertical ? form.panes.picSplitter.left : form.panes.picSplitter.top, split);
    EXPECT_EQ(window.songview()->geometry(), before);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);

    EXPECT_FALSE(window.picSplitter()->isVisible());
    if (c.vertical) {
        EXPECT_EQ(form.panes.playlistview.width, split);
        EXPECT_EQ(window.playlistview()->width(), window.toPixelsX(split));
        EXPECT_EQ(window.songview2()->x(), window.toPixelsX(split + 30));
    } else {
        EXPECT_EQ(form.panes.songview.height, split);
        EXPECT_EQ(window.songview()->height(), window.toPixelsY(split));
        EXPECT_EQ(window.playlistview()->y(), window.toPixelsY(split + 30));
    }
    expectPanesAsTheCoreLaysThemOut();
}

INSTANTIATE_TEST_SUITE_P(
    Drags, SplitterDragTest,
    ::testing::Values(DragCase{"HorizontalUp", false, -60}, DragCase{"HorizontalDown", false, 80},
                      DragCase{"HorizontalToTheTop", false, -2000},
                      DragCase{"HorizontalToTheBottom", false, 2000}, DragCase{"VerticalRight", true, 120},
                      DragCase{"VerticalToTheLeft", true, -2000}, DragCase{"VerticalToTheRight", true, 2000}),
    [](const ::testing::TestParamInfo<DragCase>& p) { return std::string(p.param.name); });

struct ScreenCase {
    const char* name;
    const char* window; // the [Window] keys saved on another screen
    bool sizeKept;      // whether the saved size fits the screen there is
    int middleX = 0;    // the saved split, kept in proportion to the width; 0 when none is saved
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenPlacementTest : public MainWindowTest, public ::testing::WithParamInterface<ScreenCase> {};

// A window saved on a screen that is gone, or on a larger one, opens whole on the offscreen platform's
// screen, its split fitted to the client area it then has, with every pane inside it.
TEST_P(ScreenPlacementTest, OpensWholeOnTheScreenThereIs) {
    const ScreenCase& c = GetParam();
    tunedeck::test::writeFile(form.settingsPath,
                              std::string("[Options]\r\nSetup=Yes\r\n[Window]\r\n") + c.window);
    load();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    if (c.sizeKept) {
        EXPECT_EQ(window.frameGeometry().size(), QSize(600, 500));
    }
    if (c.middleX != 0) {
        EXPECT_EQ(form.panes.playlistview.width, std::lround(c.middleX * form.window.width / 57600));
    }
    const QRect client = window.client()->rect();
    for (const QWidget* pane :
         {static_cast<const QWidget*>(window.songview()), static_cast<const QWidget*>(window.playlistview()),
          static_cast<const QWidget*>(window.songview2())}) {
        EXPECT_FALSE(pane->geometry().isEmpty());
        EXPECT_TRUE(client.contains(pane->geometry())) << pane->objectName().toStdString();
    }
    expectPanesAsTheCoreLaysThemOut();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenPlacementTest,
    ::testing::Values(
        ScreenCase{"RightOfTheScreen", "Left=40000\r\nTop=1500\r\nWidth=9000\r\nHeight=7500\r\n", true},
        ScreenCase{"AboveAndLeft", "Left=-30000\r\nTop=-20000\r\nWidth=9000\r\nHeight=7500\r\n", true},
        ScreenCase{"LargerScreenAndSplit",
                   "MiddleX=20000\r\nMiddleY=10000\r\nLeft=30000\r\nTop=0\r\nWidth=57600\r\n"
                   "Height=30000\r\n",
                   false, 20000},
        ScreenCase{"ATinyCornerFarAway", "Left=99000\r\nTop=99000\r\nWidth=705\r\nHeight=330\r\n", false}),
    [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

// Status panel texts, panel 1's width and the caption follow the core's models.
TEST_F(MainWindowTest, StatusBarAndCaptionFollowTheCore) {
    load();
    form.StatusBar1.setPanelText(2, "3 Song(s) in 'Party' (11:02)");
    form.StatusBar1.setPanel1Width(3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.panel(2)->text(), "3 Song(s) in 'Party' (11:02)");
    EXPECT_EQ(window.panel(1)->width(), 200);
    form.window.caption = "My Music";
    form.window.changed();
    EXPECT_EQ(window.windowTitle(), "My Music");
}

// File > Exit closes the window, and closing runs the shutdown that writes the settings file.
TEST_F(MainWindowTest, ExitClosesTheWindowAndWritesTheSettings) {
    load();
    window.menus()->action("itemexit")->trigger();
    EXPECT_FALSE(window.isVisible());
    const std::string ini = tunedeck::test::readFile(form.settingsPath);
    EXPECT_NE(ini.find("Setup=Yes"), std::string::npos);
    EXPECT_NE(ini.find("MiddleY="), std::string::npos);
    EXPECT_EQ(platform.closeRequests, 1);
}

// The window's close box runs the same shutdown.
TEST_F(MainWindowTest, CloseBoxWritesTheSettings) {
    load();
    window.close();
    EXPECT_NE(tunedeck::test::readFile(form.settingsPath).find("[Window]"), std::string::npos);
}

// Help > About goes through the core to the desktop's modal about box.
TEST_F(MainWindowTest, HelpAboutReachesTheCore) {
    window.menus()->action("itemabout")->trigger();
    EXPECT_EQ(platform.aboutShown, 1);
}

// A request from another copy brings a minimised window back.
TEST_F(MainWindowTest, ActivationRestoresAMinimisedWindow) {
    load();
    window.showMinimized();
    QCoreApplication::processEvents();
    window.restoreAndActivate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

// A window saved maximised opens maximised and leaves the normal bounds in the model for the next
// shutdown; a minimised window reports its state and lays nothing out.
TEST_F(MainWindowTest, MaximisedAndMinimisedKeepTheNormalBounds) {
    tunedeck::test::writeFile(form.settingsPath, "[Options]\r\nSetup=Yes\r\n[Window]\r\nWindowState=2\r\n"
                                                 "Left=1500\r\nTop=1200\r\nWidth=9000\r\nHeight=7500\r\n");
    load();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(form.window.state, tunedeck::WindowState::Maximized);
    EXPECT_EQ(form.window.width, 9000);
    EXPECT_EQ(form.window.left, 1500);
    EXPECT_EQ(form.window.clientWidthPx, window.client()->width());
    expectPanesAsTheCoreLaysThemOut();

    const tunedeck::Rect split = form.panes.playlistview;
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.window.state, tunedeck::WindowState::Minimized);
    EXPECT_EQ(form.window.width, 9000);
    EXPECT_EQ(form.panes.playlistview.width, split.width);
}

// The pop-up menu is modal: the item chosen in it has run its command when the call returns.
TEST_F(MainWindowTest, PopupRunsTheChosenCommandBeforeReturning) {
    load();
    QTimer::singleShot(0, [this] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(popup, window.menus()->popup());
        window.menus()->action("itemabout")->trigger();
        popup->close();
    });
    window.showPopupMenu();
    EXPECT_EQ(platform.aboutShown, 1);
}

// A window made smaller than 1500 twips springs back to 1500, with the panes laid out for that size.
TEST_F(MainWindowTest, TooSmallAWindowSpringsBackToTheMinimum) {
    load();
    form.window.width = 900;
    form.window.height = 600;
    form.window.changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().size(), QSize(100, 100));
    EXPECT_EQ(form.window.width, 1500);
    EXPECT_EQ(form.window.height, 1500);
    EXPECT_EQ(form.window.clientWidthPx, window.client()->width());
    expectPanesAsTheCoreLaysThemOut();
}
