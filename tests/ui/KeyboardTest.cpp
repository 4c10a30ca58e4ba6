#include "FakePlatform.h"
#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "UiTest.h"
#include "app/MainWindow.h"
#include "app/MenuBinder.h"
#include "catalogue/NodeKinds.h"
#include "dialogs/DirDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PropertiesDialog.h"
#include "dialogs/frmDir.h"
#include "views/FindBar.h"
#include "views/Icons.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <filesystem>

using tunedeck::Form1;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace fs = std::filesystem;

namespace {

// The scripted desktop with the real window: pop-ups open for real and are closed once they show, where
// they stood noted; dialogs are only counted.
class KeyPlatform : public FakePlatform {
public:
    MainWindow* window = nullptr;
    QPoint popupAt;

    void showMainWindow() override {
        FakePlatform::showMainWindow();
        window->showFromModel();
    }
    void closeMainWindow() override {
        FakePlatform::closeMainWindow();
        window->close();
    }
    void doEvents() override {
        FakePlatform::doEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void focusFindBar() override { window->focusFindBar(); }
    void setFocus(tunedeck::Pane pane) override {
        FakePlatform::setFocus(pane);
        if (pane == tunedeck::Pane::songview)
            window->songview()->setFocus(Qt::OtherFocusReason);
    }
    void showPopupMenu() override {
        ++popups;
        QTimer::singleShot(0, [this] {
            QMenu* menu = window->menus()->popup();
            popupAt = menu->pos();
            menu->close();
        });
        window->showPopupMenu();
    }
};

std::string accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name).toStdString() : "(none)";
}

class KeyboardTest : public ::testing::Test, protected uitest::WithApp {
protected:
    KeyboardTest() {
        platform.window = &window;
        music = dir.file("music");
        lists = dir.file("lists");
        uitest::partyLibrary(
            music, lists,
            {"Jazz/Quartet/Blue.mp3", "Jazz/Quartet/Green.mp3", "Rock/Loud \xC3\x89t\xC3\xA9.mp3"},
            {"Rock/Loud \xC3\x89t\xC3\xA9.mp3"});
    }

    void load() {
        uitest::writeSettings(dir, music, lists);
        ASSERT_TRUE(form.Form_Load());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();
    }

    // The key as the user presses it on whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }

    void focusPane(QWidget* pane) {
        pane->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    // The first row of songview current and selected, as a click leaves it.
    void pickFirstSong() {
        focusPane(window.songview());
        form.songview.setCurrent(form.songview.shownAt(0));
        form.songview.setSelected(form.songview.shownAt(0), true);
        window.songview()->flushSelection();
    }

    TempDir dir;
    std::string music;
    std::string lists;
    KeyPlatform platform;
    Form1 form{uitest::programIn(platform, dir)};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    void TearDown() override { checks.expectNone(); }
};

} // namespace

// Each new shortcut shows in its item and runs its command: Ctrl+N a new playlist, F5 a rescan, Alt+Enter
// the properties of the current song, Ctrl+Q the end of the program.
TEST_F(KeyboardTest, ShortcutsRunTheirCommands) {
    load();
    for (const auto& [name, keys] :
         {std::pair{"itemnewplaylist", "Ctrl+N"}, std::pair{"itemexit", "Ctrl+Q"},
          std::pair{"itemrefresh", "F5"}, std::pair{"itemproperties", "Alt+Return"},
          std::pair{"itemfind", "Ctrl+F"}})
        EXPECT_EQ(window.menus()->action(name)->shortcut().toString(QKeySequence::PortableText).toStdString(),
                  keys);

    pickFirstSong();
    press(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(platform.propertiesShown, 1);
    EXPECT_TRUE(platform.shellCalls.empty()) << "Alt+Enter must not play";

    tunedeck::sample::writeSilentMp3(music + "/Rock/New.mp3", 41700);
    press(Qt::Key_F5);
    EXPECT_EQ(form.songview.count(), 4);
    EXPECT_EQ(window.songview()->model()->rowCount(), 4);

    focusPane(window.songview());
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(fs::exists(lists + "/New Playlist.m3u"));
    // The new playlist's name is being edited; Esc leaves it as it is.
    press(Qt::Key_Escape);

    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

// A shortcut whose item would be off does nothing, not even what the pane would do with the key: Alt+Enter
// on a folder node or on a heading of the tree opens no dialog and plays nothing.
TEST_F(KeyboardTest, ShortcutsOfDisabledItemsDoNothing) {
    load();
    focusPane(window.playlistview());
    for (const char* key : {tunedeck::kGroupTag, "Level1"}) {
        tunedeck::TreeNode* node = form.playlistview.find(key);
        form.playlistview.select(node);
        QCoreApplication::processEvents();
        press(Qt::Key_Return, Qt::AltModifier);
    }
    form.playlistview.select(form.playlistview.find("Level1")->children().front().get());
    QCoreApplication::processEvents();
    press(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(platform.propertiesShown, 0);
    EXPECT_EQ(platform.optionsShown, 0);
    EXPECT_TRUE(platform.shellCalls.empty());
    EXPECT_FALSE(window.menus()->action("itemproperties")->isEnabled());
}

// Shift+F10 and the Menu key open the focused pane's pop-up under its current row, as a right click would
// give it.
TEST_F(KeyboardTest, MenuKeysOpenThePopupAtTheCurrentRow) {
    load();
    pickFirstSong();
    press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(platform.popups, 1);
    const QRect row = window.songview()->visualRect(window.songview()->currentIndex());
    const QPoint under = window.songview()->viewport()->mapToGlobal(row.bottomLeft());
    EXPECT_NEAR(platform.popupAt.y(), under.y(), 2);
    EXPECT_TRUE(window.menus()->action("itemcopy2")->isVisible());

    // The closed pop-up hands the window back.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focusPane(window.playlistview());
    form.playlistview.select(form.playlistview.find(lists + "/Party.m3u"));
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), window.playlistview());
    press(Qt::Key_Menu);
    EXPECT_EQ(platform.popups, 2);
    EXPECT_EQ(form.songview2.count(), 1) << "the node opens first, as for a click";
}

// Tab walks the find bar, the songs, the tree and the playlist in screen order, and the pane with the
// focus draws its frame in the highlight colour.
TEST_F(KeyboardTest, TabGoesThroughThePanesInScreenOrder) {
    load();
    press(Qt::Key_F, Qt::ControlModifier);
    QWidget* field = window.findBar()->field();
    ASSERT_EQ(QApplication::focusWidget(), field);
    const std::vector<QWidget*> order = {window.songview(), window.playlistview(), window.songview2(), field};
    for (QWidget* next : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    press(Qt::Key_Tab);
    const QColor highlight = window.songview()->palette().color(QPalette::Highlight);
    const QImage focused = window.songview()->grab().toImage();
    EXPECT_EQ(focused.pixelColor(0, focused.height() / 2), highlight);
    const QImage other = window.songview2()->grab().toImage();
    EXPECT_NE(other.pixelColor(0, other.height() / 2), highlight);
}

// Ctrl+F opens the bar and typing filters songview, accents and case aside; panel 1 counts what shows,
// Select All in the list takes only the rows shown, and Esc in the field brings every row back and hides
// the bar without moving the panes.
TEST_F(KeyboardTest, FindBarFiltersTheSongs) {
    load();
    const QRect before = window.songview()->geometry();
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window.findBar()->isVisible());
    EXPECT_EQ(window.songview()->geometry().bottom(), before.bottom());
    EXPECT_EQ(window.songview()->geometry().top(), window.findBar()->geometry().bottom() + 1);

    QTest::keyClicks(window.findBar()->field(), "ete");
    EXPECT_EQ(window.songview()->model()->rowCount(), 1);
    EXPECT_EQ(window.panel(1)->text().toStdString().rfind("1 of 3 Song(s) (", 0), 0u);
    QTest::keyClicks(window.findBar()->field(), "\b\b\b jazz  QUARTET");
    EXPECT_EQ(window.songview()->model()->rowCount(), 2);

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window.songview());
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.songview.selectedCount(), 2);
    EXPECT_EQ(window.songview()->selectionModel()->selectedRows().size(), 2);

    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Escape);
    EXPECT_FALSE(window.findBar()->isVisible());
    EXPECT_EQ(window.findBar()->field()->text(), "");
    EXPECT_EQ(window.songview()->model()->rowCount(), 3);
    EXPECT_EQ(window.songview()->geometry(), before);
    EXPECT_EQ(window.panel(1)->text().toStdString().rfind("3 Song(s) (", 0), 0u);
    EXPECT_EQ(QApplication::focusWidget(), window.songview());
}

// A screen reader finds every pane, header and field by name: the panes by their own, the find field and
// the dialogs' fields by their labels.
TEST_F(KeyboardTest, ControlsHaveAccessibleNames) {
    load();
    EXPECT_EQ(accessibleName(window.songview()), "Songs");
    EXPECT_EQ(accessibleName(window.playlistview()), "Groups and playlists");
    EXPECT_EQ(accessibleName(window.songview2()), "Playlist");
    EXPECT_EQ(accessibleName(window.playlistview()->header()), "Groups and playlists");
    EXPECT_EQ(accessibleName(window.songview()->header()), "Song columns");
    EXPECT_EQ(accessibleName(window.findBar()->field()), "Find songs");
    EXPECT_EQ(window.findBar()->label()->buddy(), window.findBar()->field());

    // Every field of every dialog has a name; those beside a label take the label's.
    auto expectNamed = [](QWidget* dialog) {
        for (QWidget* field : dialog->findChildren<QWidget*>()) {
            // A combo box's own line edit is part of the box.
            const bool inBox = qobject_cast<QComboBox*>(field->parentWidget()) != nullptr;
            if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field)) && !inBox) {
                EXPECT_NE(accessibleName(field), "") << field->objectName().toStdString();
            }
        }
    };
    tunedeck::frmOptions options = form.optionsDialog();
    options.Form_Load();
    OptionsDialog optionsWidget(options, 15, 15);
    expectNamed(&optionsWidget);
    EXPECT_EQ(accessibleName(optionsWidget.captionField()), "Window Title:");

    pickFirstSong();
    tunedeck::frmProperties properties = form.propertiesDialog();
    properties.Form_Load();
    PropertiesDialog propertiesWidget(properties, Icons::picture(tunedeck::TreePicture::Song),
                                      Icons::picture(tunedeck::TreePicture::ItemNode), 15, 15);
    expectNamed(&propertiesWidget);
    EXPECT_EQ(accessibleName(propertiesWidget.field("txtName2")), "Name:");
    EXPECT_EQ(accessibleName(propertiesWidget.field("txtSize")), "Size:");
    // On this desktop a combo box's name is its text; the label reaches the screen reader as its relation.
    const auto labels =
        QAccessible::queryAccessibleInterface(propertiesWidget.genreBox())->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name).toStdString(), "Genre:");

    tunedeck::frmDir dirs(platform);
    DirDialog dirWidget(dirs, 15, 15);
    expectNamed(&dirWidget);
    EXPECT_EQ(accessibleName(dirWidget.directoryList()), "Directories");
}

// The File menu offers the focused pane's Play, Delete (Remove in a playlist), Rename and Properties with
// the keys that run them, enabled as the pane's pop-up would be, and its items run them.
TEST_F(KeyboardTest, FileMenuOffersThePanesCommandsWithTheirKeys) {
    load();
    QMenu* file = window.menuBar()->findChild<QMenu*>("menufile");
    ASSERT_NE(file, nullptr);
    focusPane(window.playlistview());
    tunedeck::TreeNode* party = form.playlistview.find(lists + "/Party.m3u");
    form.playlistview.select(party);
    form.playlistview_NodeClick(party);
    ASSERT_EQ(form.songview2.count(), 1);
    focusPane(window.songview2());
    form.songview2.setCurrent(form.songview2.shownAt(0));
    form.songview2.setSelected(form.songview2.shownAt(0), true);
    window.songview2()->flushSelection();
    emit file->aboutToShow();
    std::vector<std::string> texts;
    for (const char* name : {"fileopen", "filedelete", "filerename", "fileproperties"}) {
        QAction* item = window.menus()->action(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isEnabled()) << name;
        EXPECT_TRUE(item->shortcut().isEmpty()) << name << ": the pane's own key, not a second binding";
        texts.push_back(item->text().toStdString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"&Play\tReturn", "&Remove\tDel", "Re&name\tF2",
                                               "P&roperties\tAlt+Return"}));

    focusPane(window.songview());
    form.songview.clearSelection();
    emit file->aboutToShow();
    EXPECT_EQ(window.menus()->action("filedelete")->text().toStdString(), "&Delete\tDel");
    EXPECT_FALSE(window.menus()->action("filedelete")->isEnabled());
    EXPECT_TRUE(window.menus()->action("fileproperties")->isEnabled());
    window.menus()->action("fileproperties")->trigger();
    EXPECT_EQ(platform.optionsShown, 1) << "Properties with nothing chosen opens the options";
}

// A screen reader reads every status as the panel's name (a label named apart from its text announces no
// change): the counts, the find bar's "1 of 3", and "Loading..."; the tree's hidden header reads as the
// tree, not as a column number.
TEST_F(KeyboardTest, ScreenReadersReadTheStatus) {
    load();

    const auto read = [](QWidget* panel) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(panel);
        return face->text(QAccessible::Name).toStdString() + " | " +
               face->text(QAccessible::Description).toStdString();
    };
    EXPECT_EQ(read(window.panel(1)).rfind("3 Song(s) (", 0), 0u);
    EXPECT_NE(read(window.panel(1)).find(" | Songs status"), std::string::npos);

    press(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(window.findBar()->field(), "ete");
    EXPECT_EQ(read(window.panel(1)).rfind("1 of 3 Song(s) (", 0), 0u);

    form.StatusBar1.setPanelText(1, "Loading...");
    QCoreApplication::processEvents();
    EXPECT_EQ(read(window.panel(1)), "Loading... | Songs status");

    focusPane(window.playlistview());
    tunedeck::TreeNode* party = form.playlistview.find(lists + "/Party.m3u");
    form.playlistview.select(party);
    form.playlistview_NodeClick(party);
    QCoreApplication::processEvents();
    EXPECT_EQ(read(window.panel(2)), window.panel(2)->text().toStdString() + " | Playlist status");
    EXPECT_FALSE(window.panel(2)->text().isEmpty());

    // Every cell of the tree's table, its header ones included, names something other than a number.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window.playlistview());
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < tree->childCount(); ++i) {
        const std::string name = tree->child(i)->text(QAccessible::Name).toStdString();
        EXPECT_NE(name, "1") << "child " << i;
        EXPECT_NE(name, "") << "child " << i;
    }
}
