#include "desktop/QtPlatform.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "UiTest.h"
#include "app/QtWindowHost.h"
#include "catalogue/NameOrder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <QDateTime>

#include <cctype>
#include <filesystem>
#include <thread>
#include <unistd.h>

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

// The desktop's collation orders plain names as the scan's own cheaper key does (it then uses that key),
// and names with accents by its own keys: "Track 2" before "Track 10", letter case ignored.
TEST_F(QtPlatformTest, PlainNamesOrderAsTheCollationDoes) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QtPlatform english;
    const tunedeck::catalogue::NameOrder order([&](const std::string& s) { return english.collationKey(s); });
    EXPECT_TRUE(order.plainKeysHold());
    const std::vector<std::string> names = {"(Live)",     "01 Intro",   "2 Two",   "10 Ten", "alpha",
                                            "Alpha beta", "Alpha-Beta", "b2",      "B10",    "c_d",
                                            "cd",         "Track 2",    "track 10"};
    for (std::size_t i = 1; i < names.size(); ++i) {
        std::string a;
        std::string b;
        ASSERT_TRUE(tunedeck::catalogue::plainNameKey(names[i - 1], a));
        ASSERT_TRUE(tunedeck::catalogue::plainNameKey(names[i], b));
        EXPECT_LT(a, b) << names[i - 1] << " / " << names[i];
        EXPECT_LT(english.collationKey(names[i - 1]), english.collationKey(names[i]))
            << names[i - 1] << " / " << names[i];
    }
    EXPECT_EQ(english.collationKey("TRACK 2"), english.collationKey("track 02"));
    const std::vector<std::string_view> mixed = {"\xc3\x84pfel", "Zebra", "apfel"};
    EXPECT_EQ(order.order(mixed), (std::vector<std::size_t>{2, 0, 1}));
    QLocale::setDefault(QLocale::system());
}

// Keys made on other threads at once order as those of the thread that made the first.
TEST_F(QtPlatformTest, CollationKeysAreTheSameOnEveryThread) {
    const std::string mine = platform.collationKey("Track 10");
    std::vector<std::string> theirs(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < theirs.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k)
                theirs[i] = platform.collationKey("Track 10");
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& key : theirs)
        EXPECT_EQ(key, mine);
}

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

// Return alone answers an ordinary question Yes, and No for a question whose Yes cannot be taken back,
// asked for one file or for a batch.
TEST_F(QtPlatformTest, ReturnAnswersTheDefaultButton) {
    const struct {
        MsgButtons buttons;
        MsgResult answer;
    } cases[] = {{MsgButtons::YesNo, MsgResult::Yes},
                 {MsgButtons::YesNoDefaultNo, MsgResult::No},
                 {MsgButtons::YesToAllNoCancel, MsgResult::No}};
    for (const auto& c : cases) {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(platform.messageBox("Save it again?", c.buttons, MsgIcon::Question, "Tunedeck"), c.answer);
    }
}

// The batch question offers Yes to all, No and Cancel, each answering as itself; Escape cancels.
TEST_F(QtPlatformTest, BatchQuestionAnswersWithEachButton) {
    const struct {
        QMessageBox::StandardButton button; // NoButton: Escape
        MsgResult answer;
    } cases[] = {{QMessageBox::YesToAll, MsgResult::YesToAll},
                 {QMessageBox::No, MsgResult::No},
                 {QMessageBox::Cancel, MsgResult::Cancel},
                 {QMessageBox::NoButton, MsgResult::Cancel}};
    for (const auto& c : cases) {
        int buttons = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            buttons = static_cast<int>(box->buttons().size());
            if (c.button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.button)->click();
        });
        EXPECT_EQ(platform.messageBox("These 2 songs cannot be moved to the trash. Delete them permanently?",
                                      MsgButtons::YesToAllNoCancel, MsgIcon::Exclamation, "Tunedeck"),
                  c.answer);
        EXPECT_EQ(buttons, 3);
    }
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
    QtWindowHost host;
    EXPECT_DOUBLE_EQ(host.twipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
    EXPECT_DOUBLE_EQ(host.twipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());
    EXPECT_EQ(platform.thousandsSeparator(), QLocale().groupSeparator().toStdString());
    EXPECT_EQ(platform.programFolder(), QCoreApplication::applicationDirPath().toStdString());
    EXPECT_FALSE(platform.userConfigFolder().empty());
}

namespace {

// The trash of a fresh home (no ~/.local/share yet), all inside a temporary folder; each use runs in a
// child process, since GLib reads the environment once.
class Trash : public QtPlatformTest {
protected:
    tunedeck::test::TempDir dir;
    std::string home = dir.file("home");
    std::string dataHome = dir.file("home/.local/share");
    std::string work = dir.file("work");

    Trash() {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(work);
    }

    // Moves the file to the trash in a child whose home and data folder are the temporary ones and whose
    // working folder is `work`; true when the trash took it.
    bool trashInChild(const std::string& path, const std::string& data) {
        const int status = tunedeck::test::inChild([&] {
            if (::chdir(work.c_str()) != 0)
                return false;
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("GIO_USE_VFS", "local", 1);
            return platform.moveToTrash(path);
        });
        EXPECT_TRUE(status == 0 || status == 1) << status;
        return status == 0;
    }

    std::vector<std::string> workEntries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(work))
            out.push_back(e.path().filename().string());
        return out;
    }
};

class TrashEntry : public Trash, public ::testing::WithParamInterface<const char*> {};

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of `key=` in a .trashinfo file, or "" when missing.
std::string infoValue(const std::string& info, const std::string& key) {
    const std::string lead = "\n" + key + "=";
    const std::size_t at = info.find(lead);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + lead.size();
    return info.substr(start, info.find('\n', start) - start);
}

} // namespace

// A song goes into the home trash with its freedesktop entry: the file under Trash/files by its own
// bytes, and an entry whose Path is the original path URL-escaped (spaces, '%' and bytes that are not
// UTF-8 included) with a DeletionDate. Nothing lands in the working folder.
TEST_P(TrashEntry, FileAndEntryLandInTheHomeTrash) {
    const std::string name = GetParam();
    const std::string path = dir.file("music/" + name);
    tunedeck::test::writeFile(path, "song bytes");

    ASSERT_TRUE(trashInChild(path, dataHome));

    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(tunedeck::test::readFile(dataHome + "/Trash/files/" + name), "song bytes");
    const std::string info = tunedeck::test::readFile(dataHome + "/Trash/info/" + name + ".trashinfo");
    ASSERT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    const std::string escaped = infoValue(info, "Path");
    EXPECT_EQ(percentDecoded(escaped), path);
    for (const char c : escaped)
        EXPECT_TRUE(c > ' ' && c < 0x7f) << escaped;
    const std::string date = infoValue(info, "DeletionDate");
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(date), Qt::ISODate).isValid()) << date;
    EXPECT_TRUE(workEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, TrashEntry,
                         ::testing::Values("a.mp3", "Live at 100%25.mp3", "Caf\xe9 del Mar.mp3"));

// A trash that cannot be made, or a missing file, is reported as refused: the file stays where it was and
// no trash folder appears in the working folder.
TEST_F(Trash, RefusalLeavesTheFileInPlace) {
    const std::string path = dir.file("music/a.mp3");
    tunedeck::test::writeFile(path, "x");
    EXPECT_FALSE(trashInChild(path, "/dev/null/data"));
    EXPECT_EQ(tunedeck::test::readFile(path), "x");
    EXPECT_FALSE(trashInChild(dir.file("music/missing.mp3"), dataHome));
    EXPECT_TRUE(workEntries().empty());
}

// A hand-off of a missing file reports it as missing.
TEST_F(QtPlatformTest, HandOffOfAMissingFileGives2) {
    tunedeck::test::TempDir dir;
    EXPECT_EQ(platform.shellOpen("open", dir.file("x.m3u")), 2);
}
