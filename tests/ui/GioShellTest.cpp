#include "desktop/GioShell.h"
#include "Form1.h"
#include "TempDir.h"
#include "UiTest.h"
#include "app/QtWindowHost.h"
#include "catalogue/NodeKinds.h"
#include "desktop/QtPlatform.h"
#include "models/TreePicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

// A desktop of its own: no system applications, the system's type database, and optionally a recording
// application registered as the default for playlists and plain text. Each check runs in a child process,
// since GLib reads the environment once.
class GioDesktop : public ::testing::Test {
protected:
    TempDir dir;
    std::string record = dir.file("record.sh");
    std::string delivered = dir.file("delivered.txt");
    std::string playlist = dir.file("music lists/Party.m3u");

    GioDesktop() {
        writeFile(playlist, "/music/A.mp3\r\n");
        writeFile(record, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + delivered + "'\n");
        ::chmod(record.c_str(), 0755);
        std::filesystem::create_directories(dir.file("system"));
        std::filesystem::create_symlink("/usr/share/mime", dir.file("system/mime"));
    }

    void registerRecorder() {
        writeFile(dir.file("data/applications/recorder.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + record +
                      " %f\nMimeType=audio/x-mpegurl;text/plain;\n");
        writeFile(dir.file("config/mimeapps.list"),
                  "[Default Applications]\naudio/x-mpegurl=recorder.desktop\ntext/plain=recorder.desktop\n");
    }

    // An application that notes its name and what it was given; its desktop file lists `types` and says
    // whether it runs in a terminal.
    void registerApp(const std::string& name, const std::string& types, bool terminal = false) {
        const std::string script = dir.file(name + ".sh");
        writeFile(script, "#!/bin/sh\nprintf '" + name + " %s\\n' \"$@\" >> '" + delivered + "'\n");
        ::chmod(script.c_str(), 0755);
        writeFile(dir.file("data/applications/" + name + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + script +
                      " %f\nMimeType=" + types + "\n" + (terminal ? "Terminal=true\n" : ""));
    }

    // Called first thing in the child.
    void enterDesktop() const {
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        setenv("XDG_DATA_DIRS", dir.file("system").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", dir.file("system").c_str(), 1);
        setenv("GIO_USE_VFS", "local", 1);
    }

    // What the recording application was given, once it has run.
    std::string waitForDelivery() const {
        for (int i = 0; i < 200; ++i) {
            const std::string text = readFile(delivered);
            if (!text.empty() && text.back() == '\n')
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
};

// Play hands the playlist's path, as one argument, to the default application for playlists.
TEST_F(GioDesktop, PlayDeliversThePath) {
    registerRecorder();
    auto attempt = [&] {
        enterDesktop();
        const int code = gio::launchDefault(playlist);
        _exit(code > 32 && waitForDelivery() == playlist + "\n" ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// Edit hands the path to the plain-text application and names its executable.
TEST_F(GioDesktop, EditDeliversThePath) {
    registerRecorder();
    auto attempt = [&] {
        enterDesktop();
        const bool named = gio::textEditorExecutable() == record;
        const int code = gio::openInTextEditor(playlist);
        _exit(named && code > 32 && waitForDelivery() == playlist + "\n" ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// A message about playing names the default application for playlists by its desktop file's name.
TEST_F(GioDesktop, NamesTheDefaultPlayer) {
    registerRecorder();
    auto attempt = [&] {
        enterDesktop();
        _exit(gio::defaultPlaylistPlayer() == "Recorder" ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// With no associated application both hand-offs give 31, and there is no editor to name.
TEST_F(GioDesktop, NoAssociationGives31) {
    auto attempt = [&] {
        enterDesktop();
        const bool ok = gio::launchDefault(playlist) == 31 && gio::openInTextEditor(playlist) == 31 &&
                        gio::textEditorExecutable().empty() && gio::defaultPlaylistPlayer().empty();
        _exit(ok && readFile(delivered).empty() ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// A playlist file that is gone gives 2 and starts nothing.
TEST_F(GioDesktop, MissingFileGives2) {
    registerRecorder();
    auto attempt = [&] {
        enterDesktop();
        const int code = gio::launchDefault(dir.file("Gone.m3u"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _exit(code == 2 && readFile(delivered).empty() ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// Through the program's own desktop layer, Play hands the playlist over and Edit with Notepad opens it,
// each delivering the path.
TEST_F(GioDesktop, ProgramPlaysAndEditsThroughTheDesktop) {
    registerRecorder();
    auto attempt = [&] {
        enterDesktop();
        uitest::app();
        QtPlatform platform;
        QtWindowHost host;
        tunedeck::Form1 form(platform, host);
        form.playList(playlist);
        const bool played = waitForDelivery() == playlist + "\n";
        ::unlink(delivered.c_str());
        tunedeck::TreeNode* root =
            form.playlistview.add(nullptr, tunedeck::kPersonalTag, "Personal Playlists",
                                  tunedeck::TreePicture::TopNode, tunedeck::TreePicture::OpenNode);
        tunedeck::TreeNode* party =
            form.playlistview.add(root, playlist, "Party", tunedeck::TreePicture::ItemNode);
        party->tag = tunedeck::kPersonalTag;
        form.playlistview.select(party);
        form.itemedit_Click();
        const bool edited = waitForDelivery() == playlist + "\n";
        _exit(played && edited ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// Without an association the program's layer gives 31 for both verbs and names no editor and no player.
TEST_F(GioDesktop, ProgramWithoutAssociationGives31) {
    auto attempt = [&] {
        enterDesktop();
        uitest::app();
        QtPlatform platform;
        const bool none = platform.shellOpen("open", playlist) == 31 &&
                          platform.shellOpen("play", playlist) == 31 && platform.textEditorPath().empty() &&
                          platform.playlistPlayerName().empty() && platform.openInTextEditor(playlist) == 31;
        _exit(none ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

struct PlayerCase {
    const char* name;
    std::string mimeapps;
    std::string player; // the application that gets the playlist; "" for none (code 31)
    std::string named;  // the default application Play's message names; "" for none
};

// Failures name the case.
inline void PrintTo(const PlayerCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaylistPlayers : public GioDesktop, public ::testing::WithParamInterface<PlayerCase> {};

// A playlist goes to the type's own application, not to the text editor the type falls back to (a
// playlist is text); else to a player recommended for playlists; else to the default for MP3 files. The
// default Play's message names is never that text editor either.
TEST_P(PlaylistPlayers, PlayPicksAPlayer) {
    registerApp("editor", "text/plain;");
    registerApp("player", "audio/mpeg;");
    registerApp("lister", "audio/x-mpegurl;");
    registerApp("viewer", "image/png;");
    writeFile(dir.file("config/mimeapps.list"), GetParam().mimeapps);
    auto attempt = [&] {
        enterDesktop();
        if (gio::defaultPlaylistPlayer() != GetParam().named)
            _exit(2);
        const int code = gio::launchPlaylist(playlist);
        if (GetParam().player.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            _exit(code == 31 && readFile(delivered).empty() ? 0 : 1);
        }
        _exit(code > 32 && waitForDelivery() == GetParam().player + " " + playlist + "\n" ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PlaylistPlayers,
    ::testing::Values(
        PlayerCase{"TextFallbackPassedOver",
                   "[Default Applications]\ntext/plain=editor.desktop\naudio/mpeg=player.desktop\n", "player",
                   ""},
        PlayerCase{"RecommendedBeforeMp3Player",
                   "[Default Applications]\ntext/plain=editor.desktop\naudio/mpeg=player.desktop\n"
                   "[Added Associations]\naudio/x-mpegurl=lister.desktop;\n",
                   "lister", "lister"},
        PlayerCase{"UsersChoiceKept",
                   "[Default Applications]\ntext/plain=editor.desktop\naudio/mpeg=player.desktop\n"
                   "audio/x-mpegurl=viewer.desktop\n",
                   "viewer", "viewer"},
        PlayerCase{"OnlyAnEditor", "[Default Applications]\ntext/plain=editor.desktop\n", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Edit passes over a default editor that runs in a terminal for a graphical one registered for text, and
// names that one; with only a terminal editor, that one is named.
TEST_F(GioDesktop, EditPrefersAGraphicalEditor) {
    registerApp("vim", "text/plain;", true);
    registerApp("editor", "text/plain;");
    writeFile(dir.file("config/mimeapps.list"),
              "[Default Applications]\ntext/plain=vim.desktop\n"
              "[Added Associations]\ntext/plain=vim.desktop;editor.desktop;\n");
    auto attempt = [&] {
        enterDesktop();
        const bool named = gio::textEditorExecutable() == dir.file("editor.sh");
        const int code = gio::openInTextEditor(playlist);
        _exit(named && code > 32 && waitForDelivery() == "editor " + playlist + "\n" ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

TEST_F(GioDesktop, OnlyATerminalEditorIsStillNamed) {
    registerApp("vim", "text/plain;", true);
    writeFile(dir.file("config/mimeapps.list"), "[Default Applications]\ntext/plain=vim.desktop\n");
    auto attempt = [&] {
        enterDesktop();
        _exit(gio::textEditorExecutable() == dir.file("vim.sh") ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

// Without settings the songs folder comes from the desktop's music folder in user-dirs.dirs, and is
// ~/Music when the file names none.
TEST_F(GioDesktop, MusicFolderFromUserDirs) {
    const std::string home = dir.file("home");
    std::filesystem::create_directories(home + "/Tunes");
    auto attempt = [&](bool named) {
        enterDesktop();
        setenv("HOME", home.c_str(), 1);
        if (named)
            writeFile(dir.file("config/user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
        else
            ::unlink(dir.file("config/user-dirs.dirs").c_str());
        uitest::app();
        QtPlatform platform;
        _exit(platform.musicFolder() == home + (named ? "/Tunes" : "/Music") ? 0 : 1);
    };
    EXPECT_EXIT(attempt(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(attempt(false), ::testing::ExitedWithCode(0), "");
}

} // namespace
