#pragma once

// What the benchmarks of the Qt front end share: the library they make, the form set on it and the main
// window shown over the form.

#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/QtPlatform.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tunedeck::bench {

// Qt draws off screen unless the caller chose a platform; called before the application is made.
inline void offscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// 10 x 10 x 10 folders, songs spread evenly over the deepest ones; with `accents` every tenth name has one.
inline bool makeUiLibrary(const std::filesystem::path& root, int songs, bool accents) {
    const int folders = 1000;
    for (int i = 0; i < songs; ++i) {
        const int f = i % folders;
        const std::filesystem::path folder = root / ("Genre" + std::to_string(f / 100)) /
                                             ("Artist" + std::to_string(f / 10 % 10)) /
                                             ("Album" + std::to_string(f % 10));
        if (i < folders)
            std::filesystem::create_directories(folder);
        const std::string name =
            (accents && i % 10 == 0 ? "Caf\xC3\xA9 Song " : "Song ") + std::to_string(i) + ".mp3";
        if (!tunedeck::sample::writeSilentMp3((folder / name).string(), 417))
            return false;
    }
    return true;
}

// A fresh folder named `name` with `songs` songs made in its music folder; "" when either fails.
inline std::filesystem::path uiLibrary(const std::string& name, int songs, bool accents) {
    const std::filesystem::path root = freshFolder(name);
    if (root.empty())
        return {};
    std::printf("making %d songs...\n", songs);
    if (!makeUiLibrary(root / "music", songs, accents))
        return {};
    return root;
}

// The form over the music and playlists folders of `root`, its genres read.
inline void prepare(Form1& form, const std::filesystem::path& root) {
    form.settings.musicFilesDir = (root / "music").string();
    form.settings.playlistDir = (root / "playlists").string();
    form.initGenres();
}

// The window over `form` on screen at 1,000 x 700 with its panes, the desktop and the host speaking to it.
inline void showWindow(MainWindow& window, Form1& form, QtPlatform& platform, QtWindowHost& host) {
    platform.attach(&window);
    host.attach(&window);
    form.panes.panesVisible = true;
    form.panes.changed();
    window.resize(1000, 700);
    window.show();
}

} // namespace tunedeck::bench
