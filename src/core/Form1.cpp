/*
 * Builds the main window's model and supplies small helpers its handlers share. The constructor
 * gives both lists their columns and collation, ties row removal in songview2 to the shown
 * playlist, then fills the menu, the file paths and the default folders. The helpers pass the
 * playlist test to the editing code, and boxes and failures to the platform. The list callbacks
 * capture `this`, so they stay valid only while this object lives.
 */
#include "Form1.h"
#include "editing/EditingCommon.h"

#include "Version.h"
#include "menus/MenuTree.h"
#include "platform/ErrorReport.h"
#include "shell/AppFiles.h"

namespace tunedeck {

namespace {

// What the default column widths must hold whole: a missing folder level, the longest length without
// hours, and the size of a long song.
constexpr const char* kUnknownSample = "(unknown)";
constexpr const char* kLengthSample = "59:59";
constexpr const char* kSizeSample = "99,999KB";

std::vector<Column> songListColumns() {
    return {
        {"Name", 3175, Align::Left, SortKind::Text, ""},
        {"Artist", 2117, Align::Left, SortKind::Text, kUnknownSample},
        {"Album", 2117, Align::Left, SortKind::Text, kUnknownSample},
        {"Length", 706, Align::Left, SortKind::Duration, kLengthSample},
        {"Category", 1058, Align::Left, SortKind::Text, kUnknownSample},
        {"Size", 882, Align::Right, SortKind::Number, kSizeSample},
    };
}

// The "#" column comes second, so each column after it sits one index higher than in
// songListColumns: Artist is 1 there and 2 here. An index taken from one list must not be used on
// the other.
std::vector<Column> playlistColumns() {
    return {
        {"Name", 3175, Align::Left, SortKind::Text, ""},
        {"#", 282, Align::Centre, SortKind::Number, Form1::getDisplayNumber(1)},
        {"Artist", 2117, Align::Left, SortKind::Text, kUnknownSample},
        {"Album", 2117, Align::Left, SortKind::Text, kUnknownSample},
        {"Length", 882, Align::Left, SortKind::Duration, kLengthSample},
        {"Category", 1058, Align::Left, SortKind::Text, kUnknownSample},
        {"Size", 882, Align::Left, SortKind::Number, kSizeSample},
    };
}

} // namespace

Form1::Form1(Platform& p, WindowHost& host)
    : platform(p), windowHost(host), songview(songListColumns()), songview2(playlistColumns()) {
    // Both lists get the same key function, so a text sorts by the same key in either.
    auto collate = [this](const std::string& text) { return platform.collationKey(text); };
    songview.setCollator(collate);
    songview2.setCollator(collate);
    // Lines kept before a removed row stay in the file, before the row that followed it.
    songview2.setRemovalHook([this](const std::vector<SongRow*>& rows) {
        // shownPlaylist is reached through `this` when the hook runs, so it is the document as it
        // stands at the removal, not at construction.
        playlists::carryKeptLines(songview2, shownPlaylist, rows);
    });
    buildMenus(menu);
    settingsPath = settingsFileLocation(platform);
    tempPlaylistPath = tempPlaylistLocation(platform);
    const std::string home = homeFolder();
    // The catalogue was built before this body ran but holds a reference to `settings`, so it sees
    // these folders too.
    settings.musicFilesDir = home + "/Music";
    settings.playlistDir = home + "/Playlists";
}

bool Form1::showsPlaylist() const {
    return editing::showsPlaylist(songview2);
}

// Null when the focus is on neither song list, so a caller must test the result. The pointer leads
// to a member of this object and is not the caller's to free.
ListView* Form1::focusedList() {
    switch (focusControl) {
    case Pane::songview:
        return &songview;
    case Pane::songview2:
        return &songview2;
    default:
        return nullptr;
    }
}

MsgResult Form1::message(const std::string& text, MsgButtons buttons, MsgIcon icon) {
    return platform.messageBox(text, buttons, icon, kAppTitle);
}

void Form1::report(const AppError& error) {
    reportError(platform, error);
}

void Form1::report(const ErrorMessage& message) {
    reportError(platform, message);
}

MsgResult Form1::message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) {
    return platform.messageBox(text, buttons, icon, title);
}

} // namespace tunedeck
