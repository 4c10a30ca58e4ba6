#include "Form1.h"

#include "platform/AppError.h"
#include "platform/FolderPath.h"
#include "shell/AppFiles.h"
#include "shell/IniFile.h"
#include "shell/SettingValues.h"
#include "shell/Settings.h"
#include "shell/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunedeck {

namespace {

// The gap between the top list and the lower panes, and between the tree and songview2.
constexpr int kGap = 30;

// Positions and sizes in twips beyond this count as missing: the layout adds and subtracts a few of them
// in int, which must not overflow. It is still far beyond any screen.
constexpr int kLayoutLimit = std::numeric_limits<int>::max() / 4;

// A whole-number key; a value that does not fit counts as missing, so the current value stays.
int readWhole(const std::string& settingsPath, const std::string& key, int current, int low, int high) {
    return wholeSetting(readSettingFile(settingsPath, "Window", key, std::to_string(current)), low, high)
        .value_or(current);
}

double readBound(const std::string& settingsPath, const std::string& key, double current) {
    const std::optional<double> value =
        leadingNumber(readSettingFile(settingsPath, "Window", key, numberText(current)));
    return value && std::fabs(*value) <= kLayoutLimit ? *value : current;
}

} // namespace

bool Form1::Form_Load() {
    window.caption = readSetting("Options", "Caption", "Music");

    // The other copy restores and raises its own window; this one shows nothing and writes nothing.
    if (windowHost.otherInstanceRunning(settingsPath)) {
        windowHost.activateOtherInstance();
        return false;
    }

    StatusBar1.setPanelText(1, "Loading...");
    platform.setBusy(true);
    platform.doEvents();

    // The default window and split were drawn for the design font: a larger font on screen makes them
    // larger by as much, as it makes the dialogs. Saved bounds and splits stand as saved.
    const FontGrowth growth = windowHost.fontGrowth();
    const auto grown = [](double twips, double by) { return std::round(twips * std::max(1.0, by)); };
    window.width = grown(window.width, growth.x);
    window.height = grown(window.height, growth.y);
    panes.playlistview.width = static_cast<int>(grown(panes.playlistview.width, growth.x));
    panes.songview.height = static_cast<int>(grown(panes.songview.height, growth.y));

    // The split is layout, held in 32-bit numbers so that it survives on screens wider than 32767 twips.
    const int y = readWhole(settingsPath, "MiddleY", panes.songview.height, -kLayoutLimit, kLayoutLimit);
    const int x = readWhole(settingsPath, "MiddleX", panes.playlistview.width, -kLayoutLimit, kLayoutLimit);
    const int m = 0; // status panel 1 starts at the window's left edge
    panes.songview2.top = y + kGap;
    panes.songview2.left = x + m + kGap;
    if (x >= 0)
        panes.playlistview.width = x;
    panes.playlistview.top = y + kGap;
    panes.playlistview.left = m;
    panes.songview.top = 0;
    panes.songview.left = m;
    panes.imgSplitter.left = 0;
    splitterDrag.splitToFit = true;
    panes.changed();

    const int state = readWhole(settingsPath, "WindowState", static_cast<int>(window.state), 0, 2);
    window.state = static_cast<WindowState>(state);
    window.left = readBound(settingsPath, "Left", window.left);
    window.top = readBound(settingsPath, "Top", window.top);
    window.width = readBound(settingsPath, "Width", window.width);
    window.height = readBound(settingsPath, "Height", window.height);
    // Bounds saved on a screen that is gone, or on a larger one, are brought whole onto a screen there is.
    const WindowBounds saved{window.left, window.top, window.width, window.height};
    const WindowBounds placed = placeOnScreens(saved, windowHost.screens(), WindowModel::kMinimumSize);
    window.left = placed.left;
    window.top = placed.top;
    window.width = placed.width;
    window.height = placed.height;
    // A window made smaller to fit keeps its split in proportion, not pressed against the far edge; the
    // fit below still keeps it within reach.
    if (window.state == WindowState::Normal && (placed.width < saved.width || placed.height < saved.height)) {
        const auto scaled = [](int split, double now, double before) {
            return now < before && before > 0 ? static_cast<int>(std::lround(split * (now / before))) : split;
        };
        const int sx = scaled(x, placed.width, saved.width);
        const int sy = scaled(y, placed.height, saved.height);
        panes.songview2.top = sy + kGap;
        panes.songview2.left = sx + m + kGap;
        if (sx >= 0)
            panes.playlistview.width = sx;
        panes.playlistview.top = sy + kGap;
        panes.changed();
    }
    window.changed();

    windowHost.showMainWindow();
    for (int i = 0; i < 3; ++i)
        platform.doEvents();

    clipboard.full = false;

    const std::string home = homeFolder();
    settings.useTag = booleanSetting(readSetting("Mpeg3", "UseTag", "0"));
    settings.bitRate = wholeSetting(readSetting("Mpeg3", "Bitrate", "112"), -32768, 32767).value_or(112);
    // Every song's length is divided by the bitrate: 0 would put up an error box for each song.
    if (settings.bitRate <= 0)
        settings.bitRate = 112;
    const std::string songs = defaultSongsFolder(platform);
    settings.musicFilesDir = folderSetting(readSetting("Options", "Songs Directory", songs), songs);
    const std::string lists = home + "/Playlists";
    settings.playlistDir = folderSetting(readSetting("Options", "Playlist Directory", lists), lists);
    settings.useShortFilenames = booleanSetting(readSetting("Options", "Use ShortFilenames", "false"));
    // A song rename the last run was stopped in the middle of: the tree is built from the files as it left
    // them.
    finishUnfinishedRename();

    try {
        initGenres();
        buildTree();
        startWatching();
        platform.doEvents();
        platform.doEvents();
        panes.panesVisible = true;
        // The window now has the size it opened with: a saved split that does not fit it is brought in,
        // so that no pane and no splitter lies out of reach.
        if (window.state != WindowState::Minimized && fitSplit())
            Form_Resize();
        panes.changed();
        updatePanel1();
    } catch (...) {
        platform.setBusy(false);
        throw;
    }
    platform.setBusy(false);

    if (readSetting("Options", "Setup", "no") == "no")
        showOptionsDialog();
    return true;
}

void Form1::Form_Unload() {
    // One rewrite for the whole shutdown: a failure keeps the old file whole instead of half updated.
    IniFile file = IniFile::load(settingsPath);
    const std::string before = file.text();
    file.setValue("Options", "Setup", "Yes");
    file.setValue("Mpeg3", "UseTag", booleanText(settings.useTag));
    file.setValue("Mpeg3", "Bitrate", std::to_string(settings.bitRate));
    file.setValue("Options", "Caption", window.caption);
    file.setValue("Window", "MiddleX", std::to_string(panes.songview2.left - kGap));
    file.setValue("Window", "MiddleY", std::to_string(panes.playlistview.top - kGap));
    // The root is written as "/": an empty value reads as no folder set.
    file.setValue("Options", "Songs Directory", folderPath(settings.musicFilesDir));
    file.setValue("Options", "Playlist Directory", folderPath(settings.playlistDir));
    file.setValue("Options", "Use ShortFilenames", booleanText(settings.useShortFilenames));
    if (window.state != WindowState::Minimized)
        file.setValue("Window", "WindowState", std::to_string(static_cast<int>(window.state)));
    if (window.state == WindowState::Normal) {
        file.setValue("Window", "Width", numberText(window.width));
        file.setValue("Window", "Height", numberText(window.height));
        file.setValue("Window", "Left", numberText(window.left));
        file.setValue("Window", "Top", numberText(window.top));
    }
    // The session's end and the program's may both ask for the shutdown; a second one with nothing new
    // leaves the file alone.
    if (file.text() == before)
        return;
    try {
        file.save(settingsPath);
    } catch (const AppError&) {
        // As with every settings write: not saved, and the next start uses what the file still holds.
    }
}

void Form1::itemexit_Click() {
    // The front end runs Form_Unload from the close event, so Exit and the close box are one path.
    windowHost.closeMainWindow();
}

} // namespace tunedeck
