#include "FakePlatform.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiFolders.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/FontScale.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DirDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PropertiesDialog.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmDir.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmProperties.h"
#include "views/SongListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>

using tunedeck::Form1;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace fs = std::filesystem;

namespace {

// A twip is 1/1440 inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips. Being a double,
// it keeps the divisions below fractional.
constexpr double kTwipsPerPixel = 15;

std::string describe(const QWidget* w) {
    return (w->metaObject()->className() + QStringLiteral(" ") + w->objectName()).toStdString();
}

// Every visible control of `root` lies inside it and shows its whole text: labels, buttons, option
// buttons, frames' captions, fields and tabs.
void expectNothingClipped(QWidget* root) {
    // The search is recursive, so controls nested in frames and tab pages are visited too.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Controls on a tab page that is not in front are skipped here, so a dialog with tabs
        // needs one call per page.
        if (!w->isVisibleTo(root))
            continue;
        // A widget's own position is relative to its parent; mapping it to root makes nested
        // controls comparable with root's rectangle.
        const QRect place(w->mapTo(root, QPoint(0, 0)), w->size());
        EXPECT_TRUE(root->rect().contains(place)) << describe(w) << " stands outside the dialog";
        const QFontMetrics metrics = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const QRect inside = label->contentsRect();
            // A wrapped label can trade width for height, so the height its text needs at the
            // present width is what counts.
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(inside.width()), inside.height()) << describe(w);
            } else {
                EXPECT_LE(metrics.horizontalAdvance(label->text()), inside.width())
                    << describe(w) << " \"" << label->text().toStdString() << "\"";
                EXPECT_LE(metrics.height(), inside.height()) << describe(w);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
            // The button's own measure of its text, indicator and padding.
            EXPECT_GE(button->width(), button->sizeHint().width())
                << describe(w) << " \"" << button->text().toStdString() << "\"";
            EXPECT_GE(button->height(), button->sizeHint().height()) << describe(w);
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            EXPECT_GE(frame->width(), metrics.horizontalAdvance(frame->title())) << describe(w);
            EXPECT_GE(frame->height(), frame->minimumSizeHint().height()) << describe(w);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The frame takes room on both sides, but only when it is drawn. With a width of 100
            // and a frame of 2, the text may take 100 - 4 - 4 = 92 pixels.
            const int frameWidth =
                edit->hasFrame() ? w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            // A line edit keeps two pixels of its own on either side of the text.
            EXPECT_LE(metrics.horizontalAdvance(edit->text()), edit->width() - 2 * frameWidth - 4)
                << describe(w) << " \"" << edit->text().toStdString() << "\"";
            EXPECT_GE(edit->height(), metrics.height()) << describe(w);
        } else if (auto* box = qobject_cast<QComboBox*>(w); box && !box->isEditable()) {
            // An editable box is left out here, but its inner line edit is a child widget and gets
            // the field check above.
            EXPECT_GE(box->width(), box->minimumSizeHint().width()) << describe(w);
            EXPECT_GE(box->height(), box->minimumSizeHint().height()) << describe(w);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_GE(tabs->tabRect(i).width(), metrics.horizontalAdvance(tabs->tabText(i)))
                    << describe(w);
        }
    }
}

// A library of two songs and a playlist, loaded by the core, with the application's font at the
// parameter's point size while the test runs.
class LargeFontTest : public ::testing::TestWithParam<int>, protected uitest::WithApp {
protected:
    // Members are initialised before this body, so form already exists here; the library and
    // settings only have to be in place before SetUp loads it.
    LargeFontTest() {
        // The font is set for the whole process, so the old one is kept for the destructor to put
        // back; otherwise later tests would inherit the large size.
        normalFont_ = QApplication::font();
        QFont large = normalFont_;
        large.setPointSize(GetParam());
        QApplication::setFont(large);

        music = dir.file("music");
        lists = dir.file("lists");
        uitest::partyLibrary(music, lists, {"Jazz/Quartet/Blue.mp3", "Rock/Loud.mp3"},
                             {"Jazz/Quartet/Blue.mp3", "Rock/Loud.mp3"});
        uitest::writeSettings(dir, music, lists);
    }
    ~LargeFontTest() override { QApplication::setFont(normalFont_); }

    // A fatal failure here keeps the test body from running on a core that did not load.
    void SetUp() override { ASSERT_TRUE(form.Form_Load()); }

    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    static void show(QDialog& dialog) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
    }

    tunedeck::TreeNode* party() const { return form.playlistview.find(lists + "/Party.m3u"); }

    QFont normalFont_;
    TempDir dir;
    std::string music;
    std::string lists;
    FakePlatform platform;
    // Declared after platform and dir because its initialiser uses both; it is also destroyed
    // before them.
    Form1 form{uitest::programIn(platform, dir)};
};

} // namespace

// The options dialog grows with the font, beyond its twips, and shows every caption whole.
TEST_P(LargeFontTest, OptionsShowEveryTextWhole) {
    tunedeck::frmOptions model = form.optionsDialog();
    model.Form_Load();
    OptionsDialog dialog(model, kTwipsPerPixel, kTwipsPerPixel);
    ASSERT_NO_FATAL_FAILURE(show(dialog));
    // The design size is 4920 / 15 = 328 by 4236 / 15 = 282.4 pixels; merely matching it fails,
    // since the dialog has to grow.
    EXPECT_GT(dialog.width(), 4920 / kTwipsPerPixel);
    EXPECT_GT(dialog.height(), 4236 / kTwipsPerPixel);
    expectNothingClipped(&dialog);
}

// Both tabs of a song's properties, and a playlist's, show their labels and values whole.
TEST_P(LargeFontTest, PropertiesShowEveryTextWhole) {
    // propertiesDialog() takes no argument: the current row and the focused pane, set beforehand,
    // determine what it describes.
    form.songview.setCurrent(form.songview.at(0));
    form.focusControl = tunedeck::Pane::songview;
    tunedeck::frmProperties song = form.propertiesDialog();
    song.Form_Load();
    const QIcon picture(":/icons/song.svg");
    PropertiesDialog songDialog(song, picture, picture, kTwipsPerPixel, kTwipsPerPixel);
    ASSERT_NO_FATAL_FAILURE(show(songDialog));
    EXPECT_GT(songDialog.width(), 5508 / kTwipsPerPixel);
    expectNothingClipped(&songDialog);
    // The second page was hidden during the first check; once in front, it is measured by the same
    // call.
    songDialog.tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    expectNothingClipped(&songDialog);

    form.playlistview_NodeClick(party());
    form.focusControl = tunedeck::Pane::playlistview;
    tunedeck::frmProperties playlist = form.propertiesDialog();
    playlist.Form_Load();
    PropertiesDialog playlistDialog(playlist, picture, picture, kTwipsPerPixel, kTwipsPerPixel);
    ASSERT_NO_FATAL_FAILURE(show(playlistDialog));
    expectNothingClipped(&playlistDialog);
}

// The directory chooser and the about box show their texts whole.
TEST_P(LargeFontTest, ChooserAndAboutShowEveryTextWhole) {
    tunedeck::frmDir chooser(platform);
    // Set before Form_Load, so that loading starts from the music folder.
    chooser.Directory = music;
    chooser.Form_Load();
    DirDialog chooserDialog(chooser, kTwipsPerPixel, kTwipsPerPixel);
    ASSERT_NO_FATAL_FAILURE(show(chooserDialog));
    expectNothingClipped(&chooserDialog);

    tunedeck::frmAbout about;
    about.Form_Load();
    AboutDialog aboutDialog(about, kTwipsPerPixel, kTwipsPerPixel);
    ASSERT_NO_FATAL_FAILURE(show(aboutDialog));
    expectNothingClipped(&aboutDialog);
}

// Each default column of both lists holds its header, sort arrow included, and a common value ("001" in
// "#", "(unknown)" in Artist) without eliding it.
TEST_P(LargeFontTest, DefaultColumnsHoldTheirHeaderAndValue) {
    form.playlistview_NodeClick(party());
    // The loop below reads row 0, which needs the clicked playlist to have filled the lower list.
    ASSERT_EQ(form.songview2.count(), 2);
    for (tunedeck::ListView* list : {&form.songview, &form.songview2}) {
        SongListView view(*list, kTwipsPerPixel);
        view.resize(1600, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Turned on before measuring, because the header's size hint includes room for the arrow
        // only while it is shown.
        view.header()->setSortIndicatorShown(true);
        // Item views pad cell text by the style's focus margin plus one pixel on each side; a
        // margin of 2 gives 2 * (2 + 1) = 6.
        const int textMargins =
            2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
        for (int c = 0; c < static_cast<int>(list->columns().size()); ++c) {
            const tunedeck::Column& column = list->columns()[static_cast<std::size_t>(c)];
            EXPECT_GE(view.header()->sectionSize(c), view.header()->sectionSizeHint(c)) << column.header;
            // Twips are rounded to the nearest pixel: 282 / 15 = 18.8 asks for at least 19.
            EXPECT_GE(view.header()->sectionSize(c), std::lround(column.widthTwips / kTwipsPerPixel))
                << column.header;
            // The first column also holds the song's picture, which textMargins does not count, so
            // only its header and twips are checked.
            if (c == 0)
                continue;
            const QString value = view.model()->index(0, c).data().toString();
            EXPECT_LE(view.fontMetrics().horizontalAdvance(value) + textMargins,
                      view.visualRect(view.model()->index(0, c)).width())
                << column.header << " \"" << value.toStdString() << "\"";
        }
    }
}

// The main window's default size and split grow as much as the dialogs do: the desktop measures the font
// as the dialogs are measured, and a first window opens that much larger, its tree as wide again.
TEST_P(LargeFontTest, MainWindowGrowsLikeTheDialogs) {
    QtWindowHost host;
    const tunedeck::FontGrowth growth = host.fontGrowth();
    const FontScale dialogs =
        FontScale::of(QApplication::font(), host.twipsPerPixelX(), host.twipsPerPixelY());
    EXPECT_GT(growth.x, 1.2);
    EXPECT_DOUBLE_EQ(growth.x, dialogs.x);
    EXPECT_DOUBLE_EQ(growth.y, dialogs.y);

    TempDir other;
    uitest::WindowPlatform desktop;
    uitest::inFolder(desktop, other);
    desktop.grownFont = growth;
    // Room for the grown window, so that none of it is taken back to fit the screen.
    desktop.screenAreas = {{0, 0, 60000, 40000}};
    Form1 grown{desktop};
    MainWindow window{grown};
    desktop.window = &window;
    ASSERT_TRUE(grown.Form_Load());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const double tpp = host.twipsPerPixelX();
    EXPECT_NEAR(window.frameGeometry().width(), 7260 * growth.x / tpp, 2);
    EXPECT_NEAR(window.frameGeometry().height(), 6432 * growth.y / host.twipsPerPixelY(), 2);
    EXPECT_NEAR(window.playlistview()->width(), 2172 * growth.x / tpp, 2);
}

// Each test above runs twice, once at 12 points and once at 16.
INSTANTIATE_TEST_SUITE_P(PointSizes, LargeFontTest, ::testing::Values(12, 16));
