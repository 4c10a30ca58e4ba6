#include "dialogs/frmOptions.h"

#include "Form1.h"
#include "dialogs/frmDir.h"
#include "platform/FolderPath.h"
#include "shell/SettingValues.h"

#include <cmath>

namespace tunedeck {

namespace {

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
    const double whole = std::nearbyint(value);
    if (whole < 1)
        return std::nullopt;
    return static_cast<int>(whole);
}

frmOptions::frmOptions(Form1& owner) : form_(owner) {}

void frmOptions::Form_Load() {
    optTagInfo = form_.settings.useTag;
    optShortNames = form_.settings.useShortFilenames;
    txtCaption = form_.window.caption;
    txtMusicDir = folderPath(form_.settings.musicFilesDir);
    txtPlaylistDir = folderPath(form_.settings.playlistDir);
    txtBitrate = std::to_string(form_.settings.bitRate);
    changed();
}

void frmOptions::choose(std::string& box) {
    frmDir chooser(form_.platform);
    chooser.Directory = box;
    chooser.Form_Load();
    form_.platform.showModal(&chooser);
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
    form_.settings.useShortFilenames = optShortNames;
    if (const auto rate = bitrateFromText(txtBitrate))
        form_.settings.bitRate = *rate;
    form_.window.caption = txtCaption;
    form_.window.changed();
    // The boxes show the root as "/", its stored form being "": the root chosen again is no change.
    if (txtPlaylistDir != folderPath(form_.settings.playlistDir) ||
        txtMusicDir != folderPath(form_.settings.musicFilesDir) || optTagInfo != form_.settings.useTag) {
        form_.settings.useTag = optTagInfo;
        form_.settings.musicFilesDir = withoutTrailingSeparator(txtMusicDir);
        form_.settings.playlistDir = withoutTrailingSeparator(txtPlaylistDir);
        form_.itemrefresh_Click();
    }
    closeRequested();
}

void frmOptions::cmdCancel_Click() {
    closeRequested();
}

} // namespace tunedeck
