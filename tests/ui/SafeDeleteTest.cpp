#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "desktop/QtPlatform.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

using tunedeck::Form1;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// The scripted desktop with the real message boxes, on a volume whose trash takes nothing.
class RealBoxPlatform : public uitest::WindowPlatform {
public:
    RealBoxPlatform() { trashWorks = false; }
    QtPlatform real;
    tunedeck::MsgResult messageBox(const std::string& text, tunedeck::MsgButtons buttons,
                                   tunedeck::MsgIcon icon, const std::string& title) override {
        boxes.push_back({text, buttons, icon, title});
        return real.messageBox(text, buttons, icon, title);
    }
};

// A box as the user met it: its text and the text of the button Return presses.
struct SeenBox {
    std::string text;
    std::string returnButton;
    int buttons = 0;
};

// Presses Return in every message box that opens while it lives, noting each box.
class ReturnPresser {
public:
    ReturnPresser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box == last_)
                return;
            last_ = box;
            QPushButton* def = box->defaultButton();
            seen.push_back({box->text().toStdString(), def ? def->text().toStdString() : std::string(),
                            static_cast<int>(box->buttons().size())});
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer_.start(1);
    }

    std::vector<SeenBox> seen;

private:
    QTimer timer_;
    QMessageBox* last_ = nullptr;
};

// Songs A, B and C and the playlist Mix of all three.
RealBoxPlatform& library(RealBoxPlatform& platform, const TempDir& dir) {
    uitest::mixLibrary(dir, {"A", "B", "C"});
    uitest::inFolder(platform, dir, dir.file("music"));
    return platform;
}

enum class Target { OneSong, AllSongs, PlaylistRows, Playlist };

struct KeyCase {
    const char* label;
    Target target;
    std::size_t boxes; // the questions Delete then Return, Return meet
};

class SafeDelete : public ::testing::TestWithParam<KeyCase>, protected uitest::WithApp {
protected:
    SafeDelete() {
        platform.window = &window;
        platform.real.attach(&window);
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(uitest::loadShowing(form, window, dir.file("playlists/Mix.m3u")));
        ASSERT_EQ(form.songview.count(), 3);
        ASSERT_EQ(form.songview2.count(), 3);
    }

    TempDir dir;
    RealBoxPlatform platform;
    Form1 form{library(platform, dir)};
    MainWindow window{form};
};

// Delete, Return, Return in any pane on a volume without a trash keeps every file and every playlist
// line: Return answers the question that would delete for good, alone or for the batch, with No.
TEST_P(SafeDelete, DeleteReturnReturnKeepsEveryFile) {
    const KeyCase& c = GetParam();
    const std::string mix = readFile(dir.file("playlists/Mix.m3u"));
    QWidget* pane = c.target == Target::Playlist       ? static_cast<QWidget*>(window.playlistview())
                    : c.target == Target::PlaylistRows ? static_cast<QWidget*>(window.songview2())
                                                       : static_cast<QWidget*>(window.songview());
    pane->setFocus();
    QCoreApplication::processEvents();
    if (c.target == Target::AllSongs) {
        QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    } else if (c.target != Target::Playlist) {
        auto* view = static_cast<SongListView*>(pane);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(1, 0)).center());
    }

    ReturnPresser presser;
    QTest::keyClick(pane, Qt::Key_Delete);
    QCoreApplication::processEvents();

    ASSERT_EQ(presser.seen.size(), c.boxes);
    // The last question is the one whose Yes cannot be taken back; its default is No.
    EXPECT_EQ(QString::fromStdString(presser.seen.back().returnButton).remove('&').toStdString(), "No");
    if (c.target == Target::AllSongs) {
        EXPECT_EQ(presser.seen.back().text,
                  "These 3 songs cannot be moved to the trash. Delete them permanently?");
        EXPECT_EQ(presser.seen.back().buttons, 3);
    }
    for (const char* name : {"A", "B", "C"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("music/") + name + ".mp3"))) << name;
    EXPECT_EQ(readFile(dir.file("playlists/Mix.m3u")), mix);
    EXPECT_EQ(form.songview.count(), 3);
    EXPECT_EQ(form.songview2.count(), 3);
    EXPECT_NE(form.playlistview.find(dir.file("playlists/Mix.m3u")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, SafeDelete,
                         ::testing::Values(KeyCase{"OneSong", Target::OneSong, 2},
                                           KeyCase{"AllSongs", Target::AllSongs, 2},
                                           KeyCase{"PlaylistRows", Target::PlaylistRows, 1},
                                           KeyCase{"Playlist", Target::Playlist, 2}),
                         [](const auto& param) { return std::string(param.param.label); });

} // namespace
