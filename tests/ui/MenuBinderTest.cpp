#include "app/MenuBinder.h"
#include "UiTest.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using tunedeck::Menu;
using tunedeck::MenuItem;

namespace {

// A small tree with what the program's has: a shortcut, a separator, a sub-menu of indexed items, an
// initially hidden item and a pop-up.
class MenuBinderTest : public ::testing::Test, protected uitest::WithApp {
protected:
    MenuBinderTest() {
        MenuItem* edit = menu.add(nullptr, "menuedit", "&Edit");
        menu.add(edit, "itemcut", "Cu&t", "Ctrl+X");
        menu.add(edit, "seppy3", "-");
        menu.add(edit, "itemselectall", "Select &All", "Ctrl+A");
        MenuItem* popup = menu.add(nullptr, "contextmenu", "&Listview1ContextMenu");
        menu.setVisible(*popup, false);
        menu.add(popup, "itemopen", "&Play");
        menu.setVisible(*menu.add(popup, "itemedit", "&Edit with Notepad"), false);
        MenuItem* arrange = menu.add(popup, "menuarrange", "&Arrange");
        for (int i = 0; i < 3; ++i)
            menu.add(arrange, "itemsort", "By " + std::to_string(i), {}, i);
        MenuItem* help = menu.add(nullptr, "menuhelp", "&Help");
        menu.add(help, "itemabout", "&About");

        // A plain widget: an editor would claim the edit keys for itself.
        auto* focus = new QWidget(&window);
        focus->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(focus);
        binder = new MenuBinder(
            menu, window.menuBar(), &window,
            [this](const std::string& name, int index) {
                clicks.push_back(name + ":" + std::to_string(index));
            },
            [this](const std::string& name) {
                shown.push_back(name);
                if (onShow)
                    onShow(name);
            });
    }

    std::vector<std::string> barTitles() const {
        std::vector<std::string> out;
        for (QAction* a : window.menuBar()->actions())
            out.push_back(a->text().toStdString());
        return out;
    }

    void showAndFocus() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.centralWidget()->setFocus();
    }

    Menu menu;
    QMainWindow window;
    MenuBinder* binder = nullptr;
    std::vector<std::string> clicks;
    std::vector<std::string> shown;
    std::function<void(const std::string&)> onShow;
};

} // namespace

// The bar holds the menus in order without the pop-up; items carry captions with their access keys,
// shortcuts, separators and sub-menus as the core tree has them.
TEST_F(MenuBinderTest, BuildsTheBarAndThePopupFromTheTree) {
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"&Edit", "&Help"}));
    QAction* cut = binder->action("itemcut");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->text(), "Cu&t");
    EXPECT_EQ(cut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_TRUE(binder->action("seppy3")->isSeparator());

    QMenu* popup = binder->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "&Listview1ContextMenu");
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_FALSE(binder->action("itemedit")->isVisible());
    QMenu* arrange = binder->action("menuarrange")->menu();
    ASSERT_NE(arrange, nullptr);
    ASSERT_EQ(arrange->actions().size(), 3);
    EXPECT_EQ(arrange->actions().at(2), binder->action("itemsort", 2));
}

// Changes the core makes to an item (shown, enabled, caption) show on its action at once.
TEST_F(MenuBinderTest, ActionsFollowTheCoresItemStates) {
    MenuItem& cut = menu.item("itemcut");
    menu.setEnabled(cut, false);
    EXPECT_FALSE(binder->action("itemcut")->isEnabled());
    menu.setVisible("seppy3", false);
    EXPECT_FALSE(binder->action("seppy3")->isVisible());
    menu.setVisible("itemedit", true);
    EXPECT_TRUE(binder->action("itemedit")->isVisible());
    menu.setCaption(menu.item("itemopen"), "&Remove");
    EXPECT_EQ(binder->action("itemopen")->text(), "&Remove");
    menu.setVisible("menuarrange", false);
    EXPECT_FALSE(binder->action("menuarrange")->isVisible());
}

// Choosing an item reports its name and control-array index; a menu about to open reports its name.
TEST_F(MenuBinderTest, TriggersAndOpeningsReachTheHandlers) {
    binder->action("itemsort", 1)->trigger();
    binder->action("itemabout")->trigger();
    EXPECT_EQ(clicks, (std::vector<std::string>{"itemsort:1", "itemabout:-1"}));
    emit binder->action("menuedit")->menu()->aboutToShow();
    EXPECT_EQ(shown, (std::vector<std::string>{"menuedit"}));
}

// A shortcut first lets its menu's rules run, as opening the menu would, and acts only when its item is
// enabled after that: an item the rules enable works though it was off, one they disable does not.
TEST_F(MenuBinderTest, ShortcutsActOnTheStatesTheirMenuWouldHaveNow) {
    showAndFocus();
    menu.setEnabled("itemcut", false);
    onShow = [this](const std::string& name) {
        if (name == "menuedit") {
            menu.setEnabled("itemcut", true);
            menu.setEnabled("itemselectall", false);
        }
    };
    QTest::keyClick(window.centralWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clicks, (std::vector<std::string>{"itemcut:-1"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"menuedit"}));
    QTest::keyClick(window.centralWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(clicks, (std::vector<std::string>{"itemcut:-1"}));
}
