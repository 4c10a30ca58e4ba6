/*
 * Copies the main window's settings into the dialog's boxes, lets the user edit those copies and
 * writes them back on OK, while Cancel only asks to be closed. Form_Load must run before
 * cmdOK_Click, which would otherwise store the empty defaults. The folder boxes change through a
 * nested frmDir, which choose runs modally on the box it is given.
 */
#include "dialogs/frmOptions.h"

#include "dialogs/frmDir.h"
#include "models/PaneGeometry.h"
#include "platform/FolderPath.h"
#include "platform/Platform.h"
#include "shell/AppSettings.h"
#include "shell/SettingValues.h"

#include <cmath>
#include <utility>

namespace tunedeck {

namespace {

// Turns a shown folder back into its stored form: "/music/" gives "/music", and "/" gives "". One
// separator at most is dropped.
std::string withoutTrailingSeparator(const std::string& text) {
    if (!text.empty() && text.back() == '/')
        return text.substr(0, text.size() - 1);
    return text;
}

} // namespace

std::optional<int> bitrateFromText(const std::string& text) {
    const std::optional<double> number = leadingNumber(text);
    if (!number)
        return std::nullopt;
    const double value = *number;
    if (!(value > 0 && value < 1000))
        return std::nullopt;
    // Under the default rounding mode 0.5 gives 0 and is refused below, 1.5 gives 2, and 999.7
    // gives 1000, so the result can reach 1000.
    const double whole = std::nearbyint(value);
    if (whole < 1)
        return std::nullopt;
    return static_cast<int>(whole);
}

frmOptions::frmOptions(Platform& platform, AppSettings& settings, WindowModel& window,
                       std::function<void()> refresh)
    : platform_(platform), settings_(settings), window_(window), refresh_(std::move(refresh)) {}

void frmOptions::Form_Load() {
    optTagInfo = settings_.useTag;
    optShortNames = settings_.useShortFilenames;
    txtCaption = window_.caption;
    txtMusicDir = folderPath(settings_.musicFilesDir);
    txtPlaylistDir = folderPath(settings_.playlistDir);
    txtBitrate = std::to_string(settings_.bitRate);
    changed();
}

void frmOptions::choose(std::string& box) {
    frmDir chooser(platform_);
    chooser.Directory = box;
    chooser.Form_Load();
    platform_.showModal(&chooser);
    // Copied back however the chooser ended, so this relies on Directory still holding the
    // starting folder after a Cancel.
    box = chooser.Directory;
    changed();
}

void frmOptions::cmdChooseMusic_Click() {
    choose(txtMusicDir);
}

void frmOptions::cmdChoosePlaylist_Click() {
    choose(txtPlaylistDir);
}

void frmOptions::cmdOK_Click() {
    hideRequested();
    settings_.useShortFilenames = optShortNames;
    // A text that gives no usable rate leaves the old one in place, without a message.
    if (const auto rate = bitrateFromText(txtBitrate))
        settings_.bitRate = *rate;
    window_.caption = txtCaption;
    window_.changed();
    // The boxes show the root as "/", its stored form being "": the root chosen again is no change.
    if (txtPlaylistDir != folderPath(settings_.playlistDir) ||
        txtMusicDir != folderPath(settings_.musicFilesDir) || optTagInfo != settings_.useTag) {
        // Stored before refresh_ runs, so that the refresh works from the new values.
        settings_.useTag = optTagInfo;
        settings_.musicFilesDir = withoutTrailingSeparator(txtMusicDir);
        settings_.playlistDir = withoutTrailingSeparator(txtPlaylistDir);
        refresh_();
    }
    closeRequested();
}

void frmOptions::cmdCancel_Click() {
    closeRequested();
}

} // namespace tunedeck
