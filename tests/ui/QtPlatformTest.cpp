#include "QtPlatform.h"
#include "TempDir.h"
#include "UiTest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <filesystem>

using tunedeck::MsgButtons;
using tunedeck::MsgIcon;
using tunedeck::MsgResult;

namespace {

class QtPlatformTest : public ::testing::Test, protected uitest::WithApp {
protected:
    QtPlatform platform;
};

struct OrderCase {
    const char* first;
    const char* second;
    int expected; // -1 first sorts before second, 0 equal keys, 1 after
};

class CollationTest : public QtPlatformTest, public ::testing::WithParamInterface<OrderCase> {};

int compareKeys(const std::string& a, const std::string& b) {
    return a < b ? -1 : (a == b ? 0 : 1);
}

} // namespace

// Collation keys order texts as words: digit runs by their value, letter case ignored, accents after
// their plain letter, and invalid UTF-8 still gives a key.
TEST_P(CollationTest, KeysOrderTextsAsTheLocaleDoes) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(compareKeys(platform.collationKey(c.first), platform.collationKey(c.second)), c.expected)
        << c.first << " / " << c.second;
}

INSTANTIATE_TEST_SUITE_P(Orders, CollationTest,
                         ::testing::Values(OrderCase{"Track 2", "Track 10", -1}, OrderCase{"abc", "ABC", 0},
                                           OrderCase{"apple", "Banana", -1}, OrderCase{"zebra", "Apple", 1},
                                           OrderCase{"resume", "r\xc3\xa9sum\xc3\xa9", -1},
                                           OrderCase{"", "a", -1}, OrderCase{"a\xff", "b", -1}));

// A message box shows '\r' as a line break, with the title, icon and buttons asked for, and answers
// with the button chosen.
TEST_F(QtPlatformTest, MessageBoxShowsTheTextAndAnswersWithTheButton) {
    QString seenText;
    QString seenTitle;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::No)->click();
    });
    const MsgResult answer = platform.messageBox("Delete 'a'?\r\rThis cannot be undone.", MsgButtons::YesNo,
                                                 MsgIcon::Question, "Tunedeck");
    EXPECT_EQ(answer, MsgResult::No);
    EXPECT_EQ(seenText, "Delete 'a'?\n\nThis cannot be undone.");
    EXPECT_EQ(seenTitle, "Tunedeck");
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(buttons, 2);

    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenIcon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(platform.messageBox("Gone", MsgButtons::Ok, MsgIcon::Exclamation, "Tunedeck"), MsgResult::Ok);
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
}

// A message names songs as they are called: text that looks like markup is shown as typed.
TEST_F(QtPlatformTest, MessageBoxShowsMarkupAsTyped) {
    const QString name = "Live <b>at</b> Home &amp; <br>away";
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        // What the user reads is the label's text as the label renders it.
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains("Live"))
                shown = label->textFormat() == Qt::PlainText ? label->text() : QString();
        box->button(QMessageBox::Ok)->click();
    });
    platform.messageBox("Cannot delete '" + name.toStdString() + "'", MsgButtons::Ok, MsgIcon::Exclamation,
                        "Tunedeck");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, "Cannot delete '" + name + "'");
}

// The busy pointer nests: it goes only when every command that asked for it is done, and an extra
// "not busy" does not take away a pointer someone else set.
TEST_F(QtPlatformTest, BusyPointerNests) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    platform.setBusy(true);
    platform.setBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    platform.setBusy(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    platform.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform.setBusy(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    QApplication::restoreOverrideCursor();
}

// Screen factors, the locale's separator and the program's folders come from Qt.
TEST_F(QtPlatformTest, DesktopFactsComeFromQt) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_DOUBLE_EQ(platform.twipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
    EXPECT_DOUBLE_EQ(platform.twipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());
    EXPECT_EQ(platform.thousandsSeparator(), QLocale().groupSeparator().toStdString());
    EXPECT_EQ(platform.programFolder(), QCoreApplication::applicationDirPath().toStdString());
    EXPECT_FALSE(platform.userConfigFolder().empty());
}

// A file moved to the trash leaves its folder; a missing file reports failure, and a hand-off of a missing
// file reports it as missing.
TEST_F(QtPlatformTest, TrashTakesAFileAndRefusesAMissingOne) {
    tunedeck::test::TempDir dir;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
    tunedeck::test::writeFile(dir.file("music/a.mp3"), "x");
    EXPECT_TRUE(platform.moveToTrash(dir.file("music/a.mp3")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("music/a.mp3")));
    EXPECT_FALSE(platform.moveToTrash(dir.file("music/missing.mp3")));
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_EQ(platform.shellOpen("open", dir.file("x.m3u")), 2);
}
