#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "views/ListModel.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <memory>

using tunedeck::Form1;
using tunedeck::Pane;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

using WindowPlatform = uitest::EditingWindowPlatform;

// Songs A, B and C and the playlist Mix of all three, in that order.
WindowPlatform& library(WindowPlatform& platform, const TempDir& dir) {
    uitest::mixLibrary(dir, {"A", "B", "C"});
    uitest::inFolder(platform, dir, dir.file("music"));
    return platform;
}

class SongEditingTest : public ::testing::Test, protected uitest::WithApp {
protected:
    SongEditingTest() { platform.window = &window; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(uitest::loadShowing(form, window, dir.file("playlists/Mix.m3u")));
        ASSERT_EQ(form.songview2.count(), 3);
    }

    std::string line(const char* name) const {
        return dir.file(std::string("music/") + name + ".mp3") + "\r\n";
    }

    QPoint centreOf(SongListView* view, int row) const {
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    // Makes one row of a list its only selected row and its current row, as a click would.
    void pick(SongListView* view, int row) {
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view, row));
    }

    // A drag onto songview2 at a point; returns whether the drop was taken, noting the row highlighted
    // under the drag and its brush.
    bool dropAt(QPoint at, const QMimeData& data, Qt::DropAction action) {
        SongListView* view = window.songview2();
        const auto over = [&] {
            highlightSeen = form.songview2.dropHighlight();
            highlightBrush = view->model()->data(view->indexAt(at), Qt::BackgroundRole);
        };
        return uitest::dragOnto(view->viewport(), at, data, action, over).taken;
    }

    static std::vector<std::string> names(const tunedeck::ListView& list) {
        std::vector<std::string> out;
        for (const tunedeck::SongRow* row : list.rows())
            out.push_back(row->text);
        return out;
    }

    TempDir dir;
    WindowPlatform platform;
    Form1 form{library(platform, dir)};
    MainWindow window{form};
    uitest::ModelChecks checks = uitest::paneChecks(window);

    void TearDown() override { checks.expectNone(); }
    const tunedeck::SongRow* highlightSeen = nullptr;
    QVariant highlightBrush;
};

} // namespace

// A move drop of text data onto songview2 reaches the drop handler with the row under the pointer as its
// target, drawn highlighted while the drag is over it.
TEST_F(SongEditingTest, MoveDropReachesHandlerWithRowUnderPointer) {
    pick(window.songview2(), 0);
    EXPECT_EQ(form.songview2_OLEStartDrag(), Form1::kDropEffectMove);
    QMimeData data;
    data.setText(QString::fromStdString(form.songview2_OLESetData()));
    const tunedeck::SongRow* under = form.songview2.at(2);
    EXPECT_TRUE(dropAt(centreOf(window.songview2(), 2), data, Qt::MoveAction));
    EXPECT_EQ(highlightSeen, under);
    EXPECT_EQ(highlightBrush.value<QBrush>(), QApplication::palette().brush(QPalette::Highlight));
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")), line("B") + line("C") + line("A"));
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
    EXPECT_TRUE(platform.boxes.empty());
}

// A copy drop from songview appends the dragged song to the playlist, whatever row it lands on.
TEST_F(SongEditingTest, CopyDropAppends) {
    pick(window.songview(), 1);
    EXPECT_EQ(form.songview_OLEStartDrag(), Form1::kDropEffectCopy);
    QMimeData data;
    data.setText(QString::fromStdString(form.songview_OLESetData()));
    EXPECT_TRUE(dropAt(centreOf(window.songview2(), 0), data, Qt::CopyAction));
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "C", form.songview.at(1)->text}));
}

// While the gate is closed songview2 refuses a drag at once, so nothing can be dropped.
TEST_F(SongEditingTest, ClosedGateRefusesTheDrag) {
    ASSERT_FALSE(form.clipboard.dropGate);
    QMimeData data;
    data.setText("1,");
    EXPECT_FALSE(dropAt(centreOf(window.songview2(), 0), data, Qt::CopyAction));
    EXPECT_EQ(form.songview2.count(), 3);
}

// Data without text is taken while the gate is open and refused by the handler with its message.
TEST_F(SongEditingTest, DropWithoutTextIsRefusedByTheHandler) {
    form.songview_OLEStartDrag();
    QMimeData data;
    data.setData("application/octet-stream", "x");
    EXPECT_TRUE(dropAt(centreOf(window.songview2(), 0), data, Qt::CopyAction));
    EXPECT_EQ(platform.texts(),
              std::vector<std::string>{
                  "Sorry, you can only drag items into a playlist from the list of songs above"});
}

namespace {

QLineEdit* openEditor(SongListView* view) {
    QCoreApplication::processEvents();
    return view->findChild<QLineEdit*>();
}

// F2 on the view's current row; returns the name's editor it opened.
QLineEdit* pressF2(SongListView* view) {
    QTest::keyClick(view, Qt::Key_F2);
    return openEditor(view);
}

// The last row of the view that shows `name`; -1 for none.
int rowShowing(const SongListView* view, const QString& name) {
    int at = -1;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == name)
            at = r;
    return at;
}

} // namespace

// F2 opens the name's editor on the current row; Enter ends it through the after-edit handler, which
// renames the file, and the row shows the new name.
TEST_F(SongEditingTest, F2EditsTheNameAndRenames) {
    SongListView* view = window.songview2();
    pick(view, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(1, 3)).center());
    QLineEdit* editor = pressF2(view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "B");
    editor->setText("Bee");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.boxes.size(), 1u);     // the warning question, answered Yes
    EXPECT_TRUE(platform.shellCalls.empty()); // the editor's Enter plays nothing
    EXPECT_TRUE(std::filesystem::exists(dir.file("music/Bee.mp3")));
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), "Bee");
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")), line("A") + line("Bee") + line("C"));
}

// Enter on a name's editor left as it opened renames nothing and asks nothing, even for a name that is not
// UTF-8 and so shows with a replacement character.
TEST_F(SongEditingTest, UnchangedEditRenamesNothing) {
    const std::string raw = dir.file("music/caf\xE9.mp3");
    tunedeck::sample::writeSilentMp3(raw, 4000);
    form.itemrefresh_Click();
    QCoreApplication::processEvents();
    SongListView* view = window.songview();
    const tunedeck::SongRow* row = form.songview.find(raw);
    ASSERT_NE(row, nullptr);
    for (const QString& name : {QString("A"), QString::fromUtf8("caf\uFFFD")}) {
        const int at = rowShowing(view, name);
        ASSERT_GE(at, 0);
        pick(view, at);
        QLineEdit* editor = pressF2(view);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(std::filesystem::exists(raw));
    EXPECT_TRUE(std::filesystem::exists(dir.file("music/A.mp3")));
    EXPECT_EQ(form.songview.count(), 4);
}

// A rename whose song has vanished ends the edit and takes the row out of the list it was edited in, with
// no Delete question, in either list.
TEST_F(SongEditingTest, RenameOfAVanishedSongRemovesItsRow) {
    std::filesystem::remove(dir.file("music/B.mp3"));
    for (SongListView* view : {window.songview(), window.songview2()}) {
        const int rows = view->model()->rowCount();
        const int at = rowShowing(view, "B");
        ASSERT_GE(at, 0);
        pick(view, at);
        QLineEdit* editor = pressF2(view);
        ASSERT_NE(editor, nullptr);
        editor->setText("Bee");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->model()->rowCount(), rows - 1);
    }
    ASSERT_EQ(platform.boxes.size(), 4u);
    EXPECT_EQ(platform.boxes[2].text.rfind("Warning: Playlists that name this song", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("music/Bee.mp3")));
    EXPECT_TRUE(platform.trashed.empty());
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")), line("A") + line("B") + line("C"));
}

// Rename opens the same editor; Escape ends it without a question and the name stays.
TEST_F(SongEditingTest, RenameOpensEditorAndEscapeKeepsName) {
    SongListView* view = window.songview();
    pick(view, 0);
    const QString before = view->model()->index(0, 0).data().toString();
    form.focusControl = Pane::songview;
    form.itemrename_Click();
    QLineEdit* editor = openEditor(view);
    ASSERT_NE(editor, nullptr);
    editor->setText("Other");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("music/Other.mp3")));
}

// A refused rename leaves the old name on the row.
TEST_F(SongEditingTest, RefusedRenameKeepsOldName) {
    SongListView* view = window.songview();
    pick(view, 0);
    const QString before = view->model()->index(0, 0).data().toString();
    QLineEdit* editor = pressF2(view);
    ASSERT_NE(editor, nullptr);
    editor->setText(view->model()->index(1, 0).data().toString());
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), before);
}

// A second click on a selected row, too slow for a double click, opens no editor.
TEST_F(SongEditingTest, SlowSecondClickDoesNotEdit) {
    SongListView* view = window.songview();
    pick(view, 0);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(view, 0));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(openEditor(view), nullptr);
}

// Ctrl+C acts only while Copy would be enabled: with nothing selected (Copy off) the clipboard keeps what
// it held; with the current row selected (Copy on) it takes that row.
TEST_F(SongEditingTest, CopyShortcutActsOnlyWhenCopyIsEnabled) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    SongListView* view = window.songview();
    pick(view, 0);
    form.songview.clearSelection();
    view->flushSelection();
    form.clipboard.names = {"Kept"};
    form.clipboard.tags = {""};
    form.clipboard.full = true;
    // The states the Edit menu's rules give now, set ahead of them.
    form.menu.setEnabled("itemcopy", false);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form.clipboard.names, std::vector<std::string>{"Kept"});

    form.songview.setSelected(form.songview.at(0), true);
    view->flushSelection();
    form.menu.setEnabled("itemcopy", true);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form.clipboard.names, std::vector<std::string>{form.songview.at(0)->text});
}

// A window destroyed while a name's editor is open, with a new name typed, renames nothing and asks
// nothing: the unfinished edit goes with the window, in either list.
TEST(SongEditEndTest, AnEditOpenAtTheEndRenamesNothing) {
    uitest::WithApp app;
    for (const Pane pane : {Pane::songview, Pane::songview2}) {
        SCOPED_TRACE(pane == Pane::songview ? "songview" : "songview2");
        TempDir dir;
        WindowPlatform platform;
        Form1 form{library(platform, dir)};
        auto window = std::make_unique<MainWindow>(form);
        platform.window = window.get();
        ASSERT_NO_FATAL_FAILURE(uitest::loadShowing(form, *window, dir.file("playlists/Mix.m3u")));
        SongListView* view = pane == Pane::songview ? window->songview() : window->songview2();
        const int at = rowShowing(view, "B");
        ASSERT_GE(at, 0);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(at, 0));
        QLineEdit* editor = pressF2(view);
        ASSERT_NE(editor, nullptr);
        editor->setText("Bee");
        platform.window = nullptr;
        window.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(platform.boxes.empty());
        EXPECT_TRUE(std::filesystem::exists(dir.file("music/B.mp3")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("music/Bee.mp3")));
        EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")), dir.file("music/A.mp3") + "\r\n" +
                                                               dir.file("music/B.mp3") + "\r\n" +
                                                               dir.file("music/C.mp3") + "\r\n");
    }
}
