#include "FakePlatform.h"
#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "UiTest.h"
#include "app/MainWindow.h"
#include "app/MenuBinder.h"
#include "catalogue/NodeKinds.h"
#include "desktop/FontScale.h"
#include "desktop/QtPlatform.h"
#include "desktop/ScreenTwips.h"
#include "dialogs/DirDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PropertiesDialog.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>

using tunedeck::Form1;
using tunedeck::SongRow;
using tunedeck::TreeNode;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace fs = std::filesystem;

namespace {

// The scripted desktop with the real main window, and the real dialogs as the program shows them. Each
// dialog or pop-up shown runs the next script while it is open.
class DialogPlatform : public FakePlatform {
public:
    // Not owned. It has to be set before the form is loaded, because showMainWindow() and
    // showPopupMenu() use it without a null check; the fixture's constructor does this.
    MainWindow* window = nullptr;
    QtPlatform qt;
    // First in, first out, one entry for each dialog opened through showModal() apart from About.
    // For a dialog opened from another dialog, the outer script pushes the inner one just before
    // the click that opens it.
    std::deque<std::function<void(QDialog*)>> dialogScripts;
    // Unlike the dialog scripts this one is not used up: it runs for each pop-up until a test
    // replaces it.
    std::function<void(QMenu*)> popupScript;

    void showMainWindow() override {
        FakePlatform::showMainWindow();
        window->showFromModel();
    }
    void doEvents() override {
        // User input is left out so that a click or key cannot re-enter the form in the middle of
        // an operation. Qt keeps such events for a later pass, while timers and paint events still
        // run here.
        FakePlatform::doEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // About is only counted; the other dialogs open for real, with the next script.
    void showModal(tunedeck::ModalDialog dialog) override {
        if (std::holds_alternative<tunedeck::frmAbout*>(dialog)) {
            FakePlatform::showModal(dialog);
            return;
        }
        // The counters go up before the dialog opens, so a script already sees its own dialog
        // counted.
        if (std::holds_alternative<tunedeck::frmOptions*>(dialog))
            ++optionsShown;
        else if (std::holds_alternative<tunedeck::frmProperties*>(dialog))
            ++propertiesShown;
        // The timer has to be set before the dialog opens: showModal() returns only once the
        // dialog is closed, so a script started after it would find no dialog.
        script();
        qt.showModal(dialog);
    }
    void showPopupMenu() override {
        ++popups;
        // Set before the menu opens, for the same reason as with the dialogs: the timer fires
        // while the menu is up, lets the script read it and then closes it, so that the right
        // click which opened it can return.
        QTimer::singleShot(0, [this] {
            QMenu* menu = window->menus()->popup();
            if (popupScript)
                popupScript(menu);
            menu->close();
        });
        window->showPopupMenu();
    }

private:
    // Runs once the dialog's own loop runs; a dialog without a script is closed, so no test can hang.
    void script() {
        std::function<void(QDialog*)> next;
        // The entry leaves the queue before it runs, so a script can push the script of a nested
        // dialog and that dialog takes the new entry, not the running one again.
        if (!dialogScripts.empty()) {
            next = std::move(dialogScripts.front());
            dialogScripts.pop_front();
        }
        // The script is captured by value because this function has returned by the time the timer
        // fires.
        QTimer::singleShot(0, [next] {
            // With nested dialogs this is the innermost one, the dialog just opened. If no dialog
            // is up, the script is dropped without running, which is why several tests set a flag
            // in their script and check it afterwards.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (next)
                next(dialog);
            // A script that pressed OK, Cancel or Esc has already hidden its dialog. A failed
            // ASSERT leaves only the script, not the test, so the dialog is closed here in that
            // case too.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
};

// A dialog's twips in pixels, grown as much as its font is larger than the design font.
QSize designSize(const QWidget* dialog, int widthTwips, int heightTwips) {
    // At 15 twips to the pixel and a font scale of 1, 4920 by 4236 twips give 328 by 282 pixels
    // (282.4 rounded). The factors are read at run time, so the expected size holds for other
    // screens and fonts as well.
    const double x = screenTwipsPerPixelX();
    const double y = screenTwipsPerPixelY();
    const FontScale scale = FontScale::of(dialog->font(), x, y);
    return {static_cast<int>(std::lround(widthTwips * scale.x / x)),
            static_cast<int>(std::lround(heightTwips * scale.y / y))};
}

// What a menu offers: its visible items, "(off)" after a disabled one, separators left out.
std::vector<std::string> offered(const QMenu* menu) {
    // The result keeps the menu's order and the & of the shortcut letters, so a disabled Cut reads
    // "Cu&t (off)". A submenu counts as one item under its title, and its own items are not
    // listed.
    std::vector<std::string> out;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

// Fixture with three songs in two top folders, Jazz and Rock, and a playlist Party holding two of
// them. Tests act through mouse and key events where they can, and through the form's own handlers
// otherwise.
class DialogsTest : public ::testing::Test, protected uitest::WithApp {
protected:
    DialogsTest() {
        // The body runs after form and window are built, so both exist here without a library.
        // That is enough, because the folders are read only when load() calls Form_Load().
        platform.window = &window;
        platform.qt.attach(&window);
        music = dir.file("music");
        lists = dir.file("lists");
        uitest::partyLibrary(music, lists,
                             {"Jazz/Quartet/Blue.mp3", "Jazz/Quartet/Green.mp3", "Rock/Loud.mp3"},
                             {"Jazz/Quartet/Blue.mp3", "Rock/Loud.mp3"});
    }

    // The settings file must be written before Form_Load() reads it. With firstStart the options
    // dialog opens during Form_Load(), so its script has to be queued before this call.
    void load(bool firstStart = false) {
        uitest::writeSettings(dir, music, lists, firstStart);
        ASSERT_TRUE(form.Form_Load());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Nodes under a collapsed parent have no rectangle on screen, and nodeCentre() would then
        // give a point that misses them. Opening the headings makes the playlist and folder nodes
        // clickable.
        for (const char* key : {tunedeck::kGroupTag, "Level1", tunedeck::kPersonalTag})
            window.playlistview()->expand(
                window.playlistview()->treeModel()->indexOf(form.playlistview.find(key)));
        QCoreApplication::processEvents();
    }

    // Delivers the focus event straight to the pane, so the form's idea of the focused pane
    // changes even if the window system never activates the test window. It does not move Qt's own
    // keyboard focus.
    void focus(QWidget* pane) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(pane, &in);
    }

    // The point is in viewport coordinates, so clicks at it must be sent to view->viewport() and
    // not to the view itself.
    QPoint rowCentre(SongListView* view, int row) const {
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    QPoint nodeCentre(const TreeNode* node) const {
        PlaylistTreeView* tree = window.playlistview();
        return tree->visualRect(tree->treeModel()->indexOf(node)).center();
    }
    void clickNode(const TreeNode* node, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window.playlistview()->viewport(), button, Qt::NoModifier, nodeCentre(node));
    }
    // A playlist's node is found by the full path of its file.
    TreeNode* party() const { return form.playlistview.find(lists + "/Party.m3u"); }
    // Looks only at the third level of the tree, below a top node and one level under it, and
    // returns the first node with that tag or null. Tags are relative to the songs folder, such as
    // "/Jazz".
    TreeNode* folderNode(const std::string& tag) const {
        for (const auto& top : form.playlistview.topLevel())
            for (const auto& level : top->children())
                for (const auto& node : level->children())
                    if (node->tag == tag)
                        return node.get();
        return nullptr;
    }

    // Opens a bar menu as the user would, so its rule runs, and returns what it offers.
    std::vector<std::string> openBarMenu(const char* name) {
        QMenu* menu = window.menus()->action(name)->menu();
        // popup() shows the menu and returns at once, where exec() would block the test. Showing
        // it emits aboutToShow, the point at which items can be enabled or disabled for the
        // focused pane.
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        // Read while the menu is still open, so the list is what a user would see at that moment.
        std::vector<std::string> out = offered(menu);
        menu->hide();
        return out;
    }

    // The order of the members matters: form is built from platform and dir, window from form, and
    // checks from window. They are destroyed in reverse, so none outlives what it refers to.
    TempDir dir;
    std::string music;
    std::string lists;
    DialogPlatform platform;
    Form1 form{uitest::programIn(platform, dir)};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    // Whatever the checks on the panes' models gathered during the test is judged once, at its
    // end.
    void TearDown() override { checks.expectNone(); }
};

} // namespace

// The first start shows the options dialog over the window, which is already shown with its songs listed.
TEST_F(DialogsTest, FirstStartShowsTheOptionsOverTheFilledWindow) {
    bool checked = false;
    // Queued before load(), since on a first start it is the loading itself that opens the dialog.
    platform.dialogScripts.push_back([&](QDialog* d) {
        checked = true;
        EXPECT_EQ(d->objectName(), "frmOptions");
        EXPECT_EQ(d->windowTitle(), "Tunedeck Options");
        EXPECT_EQ(d->parentWidget(), &window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.songview()->isVisible());
        // All three songs of the library are listed, so the scan was finished before the dialog
        // came up.
        EXPECT_EQ(window.songview()->model()->rowCount(), 3);
        auto* options = qobject_cast<OptionsDialog*>(d);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->musicDirField()->text().toStdString(), music);
        QTest::mouseClick(options->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    });
    load(true);
    EXPECT_TRUE(checked);
    EXPECT_EQ(platform.optionsShown, 1);
}

// The options dialog stands at its size in twips (grown with the font) with OK as the default button; Enter
// takes the typed title and the settings file gets it at once.
TEST_F(DialogsTest, OptionsDialogTakesTheTitleOnEnter) {
    load();
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* options = qobject_cast<OptionsDialog*>(d);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(d->size(), designSize(d, 4920, 4236));
        EXPECT_TRUE(options->okButton()->isDefault());
        EXPECT_TRUE(options->musicDirField()->isReadOnly());
        EXPECT_TRUE(options->playlistDirField()->isReadOnly());
        EXPECT_TRUE(options->folderOption()->isChecked());
        EXPECT_TRUE(options->longNamesOption()->isChecked());
        // Selecting the old title first makes the typed text replace it instead of being added to
        // it.
        options->captionField()->selectAll();
        QTest::keyClicks(options->captionField(), "Jazz Corner");
        QTest::keyClick(options->captionField(), Qt::Key_Return);
    });
    // Returns only after the dialog has closed, so the checks that follow see the accepted title
    // in the form, in the window and in the file.
    form.menu_Click("menuoptions");
    EXPECT_EQ(form.window.caption, "Jazz Corner");
    EXPECT_EQ(window.windowTitle(), "Jazz Corner");
    EXPECT_NE(readFile(dir.file("tunedeck.ini")).find("Caption=Jazz Corner"), std::string::npos);
}

// "(choose)" opens the chooser over the options dialog; a double click opens a folder, OK puts it in the
// box, and the options' OK rescans from it.
TEST_F(DialogsTest, ChooserPicksTheSongsFolder) {
    load();
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* options = qobject_cast<OptionsDialog*>(d);
        ASSERT_NE(options, nullptr);
        platform.dialogScripts.push_back([&, d](QDialog* chooser) {
            auto* dirs = qobject_cast<DirDialog*>(chooser);
            ASSERT_NE(dirs, nullptr);
            EXPECT_EQ(chooser->parentWidget(), d);
            EXPECT_EQ(chooser->windowTitle(), "Choose a Directory");
            EXPECT_EQ(dirs->pathField()->text().toStdString(), music);
            QListWidget* list = dirs->directoryList();
            int jazz = -1;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().trimmed() == "Jazz")
                    jazz = i;
            ASSERT_GE(jazz, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(jazz)).center());
            EXPECT_EQ(dirs->pathField()->text().toStdString(), music) << "a click only highlights";
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               list->visualItemRect(list->item(jazz)).center());
            EXPECT_EQ(dirs->pathField()->text().toStdString(), music + "/Jazz");
            QTest::mouseClick(dirs->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(options->chooseMusicButton(), Qt::LeftButton);
        EXPECT_EQ(options->musicDirField()->text().toStdString(), music + "/Jazz");
        QTest::mouseClick(options->okButton(), Qt::LeftButton);
    });
    form.menu_Click("menuoptions");
    EXPECT_EQ(form.settings.musicFilesDir, music + "/Jazz");
    EXPECT_EQ(form.songview.count(), 2);
    EXPECT_EQ(window.songview()->model()->rowCount(), 2);
}

// A drive that cannot be read is reported and leaves the chooser open on its folder, still usable.
TEST_F(DialogsTest, UnreadableDriveLeavesTheChooserUsable) {
    load();
    platform.volumeList = {"/", music, dir.file("unplugged")};
    bool checked = false;
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* options = qobject_cast<OptionsDialog*>(d);
        platform.dialogScripts.push_back([&](QDialog* chooser) {
            auto* dirs = qobject_cast<DirDialog*>(chooser);
            ASSERT_NE(dirs, nullptr);
            QComboBox* drives = dirs->driveList();
            ASSERT_EQ(drives->count(), 3);
            EXPECT_EQ(drives->currentIndex(), 1);
            drives->setFocus();
            QTest::keyClick(drives, Qt::Key_Down);
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_TRUE(chooser->isVisible());
            EXPECT_EQ(drives->currentIndex(), 1);
            EXPECT_EQ(dirs->pathField()->text().toStdString(), music);
            QListWidget* list = dirs->directoryList();
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            EXPECT_EQ(list->item(list->count() - 1)->text().trimmed(), "Rock");
            // QTest's double click needs the line under it current already, as a real first click makes it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, last.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, last.center());
            EXPECT_EQ(dirs->pathField()->text().toStdString(), music + "/Rock");
            QTest::keyClick(chooser, Qt::Key_Escape);
            checked = true;
        });
        QTest::mouseClick(options->chooseMusicButton(), Qt::LeftButton);
        EXPECT_EQ(options->musicDirField()->text().toStdString(), music);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    form.menu_Click("menuoptions");
    EXPECT_TRUE(checked);
    EXPECT_EQ(form.settings.musicFilesDir, music);
}

// The chooser from the keyboard alone: it opens with the folder list focused, Down highlights, Enter and
// Right open, Left goes up, Ctrl+Enter is OK; a path typed into the box (Ctrl+L) opens with Enter and a
// second Enter accepts it. A screen reader reads the box by its label with the path as its value.
TEST_F(DialogsTest, KeyboardChoosesAFolder) {
    load();
    fs::create_directories(dir.file("elsewhere/Deep"));
    // Each key goes where the chooser has its keyboard focus.
    QDialog* open = nullptr;
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(open->focusWidget(), k, m);
        QCoreApplication::processEvents();
    };
    std::vector<std::string> seen;
    const auto chooseWithArrows = [&](QDialog* chooser) {
        auto* dirs = qobject_cast<DirDialog*>(chooser);
        ASSERT_NE(dirs, nullptr);
        open = chooser;
        chooser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        ASSERT_EQ(chooser->focusWidget(), dirs->directoryList());
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dirs->pathField());
        EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "Directory:");
        EXPECT_EQ(box->text(QAccessible::Value).toStdString(), music);
        // music's lines: its ancestors and itself, then Jazz and Rock.
        while (dirs->directoryList()->currentItem()->text().trimmed() != "Jazz")
            key(Qt::Key_Down);
        EXPECT_EQ(dirs->pathField()->text().toStdString(), music) << "a highlight opens nothing";
        key(Qt::Key_Return);
        EXPECT_TRUE(chooser->isVisible()) << "Enter on the list opens, it is not OK";
        seen.push_back(dirs->pathField()->text().toStdString());
        key(Qt::Key_Down);
        key(Qt::Key_Right);
        seen.push_back(dirs->pathField()->text().toStdString());
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_End);
        key(Qt::Key_Return);
        seen.push_back(dirs->pathField()->text().toStdString());
        key(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(chooser->isVisible());
    };
    const auto typeAPath = [&](QDialog* chooser) {
        auto* dirs = qobject_cast<DirDialog*>(chooser);
        ASSERT_NE(dirs, nullptr);
        open = chooser;
        chooser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        // Ctrl+L takes the keyboard to the box with its text selected, as in a file manager.
        key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(chooser->focusWidget(), dirs->pathField());
        QTest::keyClicks(dirs->pathField(), QString::fromStdString(dir.file("elsewhere/Deep/")));
        key(Qt::Key_Return);
        EXPECT_TRUE(chooser->isVisible());
        seen.push_back(dirs->pathField()->text().toStdString());
        EXPECT_EQ(dirs->directoryList()->currentItem()->text().trimmed(), "Deep");
        key(Qt::Key_Return);
        EXPECT_FALSE(chooser->isVisible());
    };
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* options = qobject_cast<OptionsDialog*>(d);
        ASSERT_NE(options, nullptr);
        platform.dialogScripts.push_back(chooseWithArrows);
        QTest::mouseClick(options->chooseMusicButton(), Qt::LeftButton);
        EXPECT_EQ(options->musicDirField()->text().toStdString(), music + "/Rock");
        platform.dialogScripts.push_back(typeAPath);
        QTest::mouseClick(options->choosePlaylistButton(), Qt::LeftButton);
        EXPECT_EQ(options->playlistDirField()->text().toStdString(), dir.file("elsewhere/Deep"));
        // A folder that is not there (yet): Enter on the box as it stands keeps it, not the folder listed.
        fs::remove_all(dir.file("elsewhere/Deep"));
        platform.dialogScripts.push_back([&](QDialog* chooser) {
            auto* dirs = qobject_cast<DirDialog*>(chooser);
            ASSERT_NE(dirs, nullptr);
            open = chooser;
            chooser->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
            EXPECT_EQ(dirs->pathField()->text().toStdString(), dir.file("elsewhere/Deep"));
            EXPECT_EQ(dirs->directoryList()->currentItem()->text().trimmed(), "elsewhere");
            key(Qt::Key_L, Qt::ControlModifier);
            key(Qt::Key_Return);
            EXPECT_FALSE(chooser->isVisible());
        });
        QTest::mouseClick(options->choosePlaylistButton(), Qt::LeftButton);
        EXPECT_EQ(options->playlistDirField()->text().toStdString(), dir.file("elsewhere/Deep"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    form.menu_Click("menuoptions");
    EXPECT_EQ(seen, (std::vector<std::string>{music + "/Jazz", music + "/Jazz/Quartet", music + "/Rock",
                                              dir.file("elsewhere/Deep")}));
    EXPECT_TRUE(platform.boxes.empty());
}

struct PopupCase {
    const char* name;
    std::function<void(DialogsTest&)> setUp; // ends with the right click
    std::vector<std::string> expected;
};

// A right click in each pane opens the shared pop-up with the items its context calls for.
TEST_F(DialogsTest, RightClickOpensThePopupOfTheContext) {
    load();
    std::vector<std::string> seen;
    // One script serves all the right clicks below: each pop-up overwrites seen with its own items
    // before it closes.
    platform.popupScript = [&](QMenu* menu) { seen = offered(menu); };

    // songview, the current row selected
    QTest::mouseClick(window.songview()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(window.songview(), 0));
    QTest::mouseClick(window.songview()->viewport(), Qt::RightButton, Qt::NoModifier,
                      rowCentre(window.songview(), 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"&Play", "&Random Play", "&Make Playlist", "&Copy", "&Delete",
                                              "Re&name", "P&roperties"}));

    // songview, the current row not selected: right click in the empty space below the rows
    form.songview.clearSelection();
    QTest::mouseClick(window.songview()->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(10, window.songview()->viewport()->height() - 5));
    EXPECT_EQ(seen, (std::vector<std::string>{"&Play (off)", "&Random Play (off)", "&Make Playlist (off)",
                                              "&Delete (off)", "Re&name (off)", "&Arrange", "P&roperties"}));

    // songview2 showing a playlist, its current row selected
    clickNode(party());
    // The click on the node has put the playlist's two songs into songview2. Without them the
    // clicks on row 1 below would hit nothing.
    ASSERT_EQ(form.songview2.count(), 2);
    QTest::mouseClick(window.songview2()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(window.songview2(), 1));
    QTest::mouseClick(window.songview2()->viewport(), Qt::RightButton, Qt::NoModifier,
                      rowCentre(window.songview2(), 1));
    EXPECT_EQ(seen, (std::vector<std::string>{"&Play", "&Random Play", "&Make Playlist", "Cu&t", "&Copy",
                                              "&Remove", "Re&name", "P&roperties"}));

    // the tree on the playlist: Notepad and Reload, hidden again afterwards
    clickNode(party(), Qt::RightButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"&Play", "&Random Play", "&Make Playlist", "&Edit with Notepad",
                                              "Re&load", "&Delete", "Re&name", "P&roperties"}));
    EXPECT_FALSE(window.menus()->action("itemedit")->isVisible());
    EXPECT_FALSE(window.menus()->action("itemreload")->isVisible());

    // the tree on a folder node
    TreeNode* jazz = folderNode("/Jazz");
    ASSERT_NE(jazz, nullptr);
    // The left click makes the folder the current node first, so the right click finds the same
    // state as in the playlist case above.
    clickNode(jazz);
    clickNode(jazz, Qt::RightButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"&Play", "&Random Play", "&Make Playlist", "&Delete (off)",
                                              "Re&name (off)", "P&roperties (off)"}));

    // a heading node shows none
    const int before = platform.popups;
    // When no pop-up opens, seen keeps the list of the previous one and would prove nothing. The
    // platform's count of pop-ups is compared instead.
    clickNode(form.playlistview.find(tunedeck::kGroupTag), Qt::RightButton);
    EXPECT_EQ(platform.popups, before);
}

// The Edit and View menus follow the pane that has the focus.
TEST_F(DialogsTest, EditAndViewMenusFollowTheFocusedPane) {
    load();
    QTest::mouseClick(window.songview()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(window.songview(), 0));
    // The form learns which pane is in use from this event, and the menus opened next are judged
    // by it.
    focus(window.songview());
    EXPECT_EQ(openBarMenu("menuedit"),
              (std::vector<std::string>{"Cu&t (off)", "&Copy", "&Paste (off)", "Select &All",
                                        "&Invert Selection", "&Find"}));
    EXPECT_EQ(openBarMenu("menuview"), (std::vector<std::string>{"&Arrange", "&Refresh", "&Options"}));
    // This submenu is read without being opened itself; opening the View menu above has already
    // prepared it.
    EXPECT_EQ(offered(window.menus()->action("menuarrange2")->menu()),
              (std::vector<std::string>{"By Name", "By Artist", "By Album", "By Length", "By Category",
                                        "By Size"}));

    clickNode(party());
    QTest::mouseClick(window.songview2()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(window.songview2(), 0));
    focus(window.songview2());
    EXPECT_EQ(openBarMenu("menuedit"),
              (std::vector<std::string>{"Cu&t", "&Copy", "&Paste (off)", "Select &All", "&Invert Selection",
                                        "&Find"}));
    // One entry more than the six offered for songview.
    EXPECT_EQ(offered(window.menus()->action("menuarrange2")->menu()).size(), 7u);

    // Only the flag is set, without copying a song. That is enough to enable Paste for the tree,
    // while Cut and Copy stay off there.
    form.clipboard.full = true;
    focus(window.playlistview());
    EXPECT_EQ(openBarMenu("menuedit"),
              (std::vector<std::string>{"Cu&t (off)", "&Copy (off)", "&Paste", "Select &All (off)",
                                        "&Invert Selection (off)", "&Find"}));
    EXPECT_EQ(openBarMenu("menuview"), (std::vector<std::string>{"&Arrange (off)", "&Refresh", "&Options"}));
}

// Ctrl+C acts only while Copy would be enabled: with no selected row it copies nothing.
TEST_F(DialogsTest, CopyShortcutActsOnlyWhenCopyIsEnabled) {
    load();
    focus(window.songview());
    // focus() only delivers the event to the pane. This call also asks Qt to give the list the
    // keyboard focus, as it would have when a user presses Ctrl+C.
    window.songview()->setFocus();
    form.songview.clearSelection();
    QTest::keyClick(window.songview(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(form.clipboard.full);
    QTest::mouseClick(window.songview()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(window.songview(), 0));
    QTest::keyClick(window.songview(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form.clipboard.full, form.clipboard.names.size() == 1);
}

// Properties of a song: two tabs, read-only details to select and copy, typing limits that imports do not
// cut, Enter pressing nothing and Esc leaving the file as it was.
TEST_F(DialogsTest, PropertiesDialogOfASong) {
    const std::string longName = "A Very Long Song Title Beyond Thirty Characters";
    const std::string path = music + "/Rock/" + longName + ".mp3";
    tunedeck::sample::writeSilentMp3(path, 41700);
    load();
    const std::string before = readFile(path);
    SongRow* row = nullptr;
    for (SongRow* r : form.songview.rows())
        if (r->text == longName)
            row = r;
    ASSERT_NE(row, nullptr);
    form.songview.setCurrent(row);
    form.songview.setSelected(row, true);
    focus(window.songview());

    bool checked = false;
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* p = qobject_cast<PropertiesDialog*>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(d->windowTitle(), "Properties");
        EXPECT_EQ(d->size(), designSize(d, 5508, 5604));
        ASSERT_EQ(p->tabs()->count(), 2);
        EXPECT_EQ(p->tabs()->tabText(0), "General");
        EXPECT_EQ(p->tabs()->tabText(1), "Mpeg 3");
        EXPECT_EQ(p->heading()->text().toStdString(), longName + ".mp3");
        QLineEdit* size = p->field("txtSize");
        EXPECT_TRUE(size->isReadOnly());
        EXPECT_FALSE(size->hasFrame());
        EXPECT_EQ(size->text(), "41KB (41,700 bytes)");
        size->selectAll();
        size->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), "41KB (41,700 bytes)");
        EXPECT_TRUE(p->label("lblArtist")->isVisibleTo(d));

        p->tabs()->setCurrentIndex(1);
        EXPECT_FALSE(p->includeTag()->isChecked());
        EXPECT_FALSE(p->field("txtName2")->isEnabled());
        EXPECT_FALSE(p->field("txtTrack2")->isEnabled());
        EXPECT_FALSE(p->importButton()->isEnabled());
        EXPECT_EQ(p->genreBox()->currentText(), "Classic Rock");
        EXPECT_EQ(p->field("txtBitrate")->text(), "128kbps");
        QTest::keyClick(p->includeTag(), Qt::Key_Space);
        EXPECT_TRUE(p->field("txtName2")->isEnabled());
        EXPECT_TRUE(p->field("txtTrack2")->isEnabled());
        QTest::keyClicks(p->field("txtYear2"), "199912");
        EXPECT_EQ(p->field("txtYear2")->text(), "1999");
        QTest::mouseClick(p->importButton(), Qt::LeftButton);
        EXPECT_EQ(p->field("txtName2")->text().toStdString(), longName + ".mp3") << "an import is not cut";
        EXPECT_EQ(p->genreBox()->currentText(), "Rock");
        QTest::keyClicks(p->field("txtComments2"), QString(35, 'x'));
        EXPECT_EQ(p->field("txtComments2")->text(), QString(30, 'x'));
        QTest::keyClick(p->field("txtComments2"), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "OK is not the default button";
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        checked = true;
    });
    form.menu_Click("itemproperties");
    EXPECT_TRUE(checked);
    EXPECT_EQ(readFile(path), before);
}

// OK on an edited tag writes it and the list shows the refreshed row.
TEST_F(DialogsTest, PropertiesOkWritesTheTagAndRefreshesTheRow) {
    load();
    form.settings.useTag = true;
    SongRow* row = form.songview.at(0);
    form.songview.setCurrent(row);
    form.songview.setSelected(row, true);
    focus(window.songview());
    // The path is taken before the dialog opens, so the tag is read back below from the very file
    // that was edited.
    const std::string path = form.songFileName(*row);
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* p = qobject_cast<PropertiesDialog*>(d);
        p->tabs()->setCurrentIndex(1);
        QTest::keyClick(p->includeTag(), Qt::Key_Space);
        QTest::keyClicks(p->field("txtArtist2"), "Trio");
        QTest::keyClicks(p->field("txtAlbum2"), "Studio");
        QTest::mouseClick(p->okButton(), Qt::LeftButton);
    });
    form.menu_Click("itemproperties");
    tunedeck::TagInfo tag;
    ASSERT_TRUE(tunedeck::readTag(path, tag));
    EXPECT_EQ(tag.artist, "Trio");
    EXPECT_EQ(row->subItem(1), "Trio");
    // The artist is checked twice, in the form's row and in the model the view draws from. The
    // position is asked for after the edit, so the row is found even if it has moved.
    const QModelIndex artist = window.songview()->model()->index(row->position(), 1);
    EXPECT_EQ(window.songview()->model()->data(artist).toString(), "Trio");
}

namespace {

// An ID3v2.3 tag of Latin-1 text frames ("TIT2", "Title") with room to grow, as a tagger leaves it.
std::string id3v23(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string body;
    for (const auto& [id, text] : frames) {
        const auto size = static_cast<std::uint32_t>(text.size() + 1);
        body += id;
        for (int shift = 24; shift >= 0; shift -= 8)
            body += static_cast<char>(size >> shift);
        body += std::string(2, '\0') + '\0' + text;
    }
    body += std::string(256, '\0');
    const auto size = static_cast<std::uint32_t>(body.size());
    std::string head = std::string("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        head += static_cast<char>((size >> shift) & 0x7F);
    return head + body;
}

} // namespace

// A song with an ID3v2 tag alone: the box unticked but the fields enabled, the Track field beside the
// year showing the track number, taking three digits and no letters; OK writes the track into the ID3v2
// tag with its total and adds no ID3v1 tag.
TEST_F(DialogsTest, PropertiesTrackFieldOfAnId3v2Song) {
    const std::string path = music + "/Rock/Loud.mp3";
    writeFile(path, id3v23({{"TIT2", "Loud"}, {"TRCK", "12/14"}, {"TPE1", "Band"}}) + readFile(path));
    load();
    SongRow* row = nullptr;
    for (SongRow* r : form.songview.rows())
        if (r->text == "Loud")
            row = r;
    ASSERT_NE(row, nullptr);
    form.songview.setCurrent(row);
    form.songview.setSelected(row, true);
    focus(window.songview());
    const std::size_t size = fs::file_size(path);
    bool checked = false;
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* p = qobject_cast<PropertiesDialog*>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(d->size(), designSize(d, 5508, 5604));
        p->tabs()->setCurrentIndex(1);
        QLineEdit* track = p->field("txtTrack2");
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(p->label("lblTrack2")->text(), "Track:");
        EXPECT_EQ(p->label("lblTrack2")->buddy(), track);
        EXPECT_FALSE(p->includeTag()->isChecked());
        for (const char* name : {"txtName2", "txtArtist2", "txtYear2", "txtTrack2"})
            EXPECT_TRUE(p->field(name)->isEnabled()) << name;
        EXPECT_TRUE(p->importButton()->isEnabled());
        EXPECT_EQ(p->field("txtName2")->text(), "Loud");
        EXPECT_EQ(track->text(), "12");

        // Nothing on the tab overlaps another, and all of it lies inside the tab.
        QWidget* panel = p->tabs()->currentWidget();
        std::vector<QWidget*> parts;
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                parts.push_back(w);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(panel->rect().contains(parts[i]->geometry())) << parts[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " " << parts[j]->objectName().toStdString();
        }
        EXPECT_GE(track->width(), track->fontMetrics().horizontalAdvance("888"));

        QTest::keyClick(track, Qt::Key_End);
        QTest::keyClicks(track, "x7");
        EXPECT_EQ(track->text(), "127");
        QTest::keyClicks(track, "8");
        EXPECT_EQ(track->text(), "127");
        track->selectAll();
        QTest::keyClicks(track, "3");
        QTest::mouseClick(p->okButton(), Qt::LeftButton);
        checked = true;
    });
    form.menu_Click("itemproperties");
    EXPECT_TRUE(checked);
    EXPECT_TRUE(platform.boxes.empty());
    tunedeck::Id3v2Tag v2;
    ASSERT_TRUE(tunedeck::readId3v2(path, v2));
    EXPECT_EQ(v2.track, 3);
    EXPECT_EQ(v2.title, "Loud");
    EXPECT_NE(readFile(path).find(std::string("TRCK\0\0\0\x05\0\0\0"
                                              "3/14",
                                              14)),
              std::string::npos);
    tunedeck::TagInfo v1;
    EXPECT_FALSE(tunedeck::readTag(path, v1));
    EXPECT_EQ(fs::file_size(path), size);
}

// Properties of a playlist: one tab, the song count and no Artist, Album or Category labels.
TEST_F(DialogsTest, PropertiesDialogOfAPlaylist) {
    load();
    clickNode(party());
    focus(window.playlistview());
    bool checked = false;
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* p = qobject_cast<PropertiesDialog*>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->tabs()->count(), 1);
        EXPECT_EQ(p->heading()->text(), "Party.m3u");
        EXPECT_EQ(p->field("txtSize")->text(), "2 song(s)");
        // The path is that of the folder alone; the file's name appears in the heading.
        EXPECT_EQ(p->field("txtPath")->text().toStdString(), lists);
        for (const char* label : {"lblArtist", "lblAlbum", "lblCategory"})
            EXPECT_FALSE(p->label(label)->isVisibleTo(d)) << label;
        QTest::mouseClick(p->okButton(), Qt::LeftButton);
        checked = true;
    });
    form.menu_Click("itemproperties");
    EXPECT_TRUE(checked);
}

// A genre name typed into the box, in any letter case, is written as that genre.
TEST_F(DialogsTest, TypedGenreNameIsWritten) {
    load();
    SongRow* row = form.songview.at(0);
    form.songview.setCurrent(row);
    form.songview.setSelected(row, true);
    focus(window.songview());
    const std::string path = form.songFileName(*row);
    QString shown;
    platform.dialogScripts.push_back([&](QDialog* d) {
        auto* p = qobject_cast<PropertiesDialog*>(d);
        p->tabs()->setCurrentIndex(1);
        QTest::keyClick(p->includeTag(), Qt::Key_Space);
        QComboBox* genre = p->genreBox();
        // The box already holds a genre, and selecting it lets the typed name replace it.
        genre->lineEdit()->selectAll();
        QTest::keyClicks(genre->lineEdit(), "reggae");
        // Copied into a variable of the test while the dialog is still open, because it is checked
        // only after the dialog has closed.
        shown = genre->currentText();
        QTest::mouseClick(p->okButton(), Qt::LeftButton);
    });
    form.menu_Click("itemproperties");
    tunedeck::TagInfo tag;
    ASSERT_TRUE(tunedeck::readTag(path, tag));
    // Compared in lower case, since the box may complete the typed word in its own spelling,
    // "Reggae".
    EXPECT_EQ(shown.toLower(), "reggae");
    // Reggae is number 16 in the ID3v1 genre list, so the typed name was turned into the number
    // that the tag stores.
    EXPECT_EQ(tag.genre, 16);
}
