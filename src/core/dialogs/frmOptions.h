#pragma once

#include "models/Signal.h"

#include <functional>
#include <optional>
#include <string>

namespace tunedeck {

class Platform;
struct AppSettings;
struct WindowModel;

// The default bitrate a typed text gives: the number at its start, rounded half to even, when it lies
// between 0 and 1000 (both excluded) and rounds to at least 1; nothing otherwise.
std::optional<int> bitrateFromText(const std::string& text);

// The options dialog: the window title and the five settings of the main window. Nothing reaches the
// main window before OK; OK then calls `refresh` when the songs or playlists can no longer stand as
// shown (another folder, or the tag choice changed).
class frmOptions {
public:
    frmOptions(Platform& platform, AppSettings& settings, WindowModel& window, std::function<void()> refresh);

    std::string txtCaption;
    std::string txtBitrate;
    std::string txtMusicDir;    // read-only: changed through its "(choose)" button
    std::string txtPlaylistDir; // likewise
    bool optTagInfo = false;    // "ID3 Tag Info (slower)"; else "Directory Structure Info"
    bool optShortNames = false; // "Short Filenames (16bit)"; else "Long Filenames"

    void Form_Load();
    void cmdChooseMusic_Click();
    void cmdChoosePlaylist_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The front end refreshes its controls on `changed`, hides the window on `hideRequested` and closes
    // it on `closeRequested`.
    Signal<> changed;
    Signal<> hideRequested;
    Signal<> closeRequested;

private:
    void choose(std::string& box);

    Platform& platform_;
    AppSettings& settings_;
    WindowModel& window_;
    std::function<void()> refresh_;
};

} // namespace tunedeck
