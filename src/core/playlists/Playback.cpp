/*
 * Plays what the focused pane holds by putting it in a playlist file and handing that to the
 * platform's shell. The double-click and Enter handlers only check that something playable is
 * selected, then run itemopen_Click, which picks the tree or a list by focusControl. Selected and
 * shuffled rows go through playRows, which writes them to tempPlaylistPath; a node tagged
 * kPersonalTag is played from its own file. Each route ends in playList, after any write has
 * succeeded.
 */
#include "Form1.h"
#include "catalogue/NodeKinds.h"
#include "menus/KeyCodes.h"

#include "platform/AtomicFile.h"
#include "playlists/PlaylistDocument.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

namespace tunedeck {

namespace {

// The reason for each hand-off failure code, indexed by the code; codes without a text give "".
const std::array<const char*, 33> kShellErrors = {
    "System is out of memory or executable file was corrupt", // 0
    "",
    "The specified file was not found", // 2
    "The specified path was not found", // 3
    "",
    "Access Denied", // 5
    "",
    "",
    "",
    "",
    "",
    "The .EXE file is invalid (non-Win32 .EXE or error in the .EXE image)", // 11
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "A sharing violation occurred",                       // 26
    " The filename association is incomplete or invalid", // 27
    "The DDE transaction could not be completed because the request timed out",
    "The DDE transaction failed",
    "The DDE transaction could not be completed beacause other DDE transactions were being processed",
    "There is no application associated with the given filename extension", // 31
    "Required DLL not found",                                               // 32
};

std::string shellErrorText(int code) {
    if (code < 0 || code >= static_cast<int>(kShellErrors.size()))
        return {};
    return kShellErrors[static_cast<std::size_t>(code)];
}

std::vector<SongRow*> selectedOf(const ListView* list) {
    return list ? list->selectedRows() : std::vector<SongRow*>{};
}

// The tree plays a node when it is a leaf that is not one of the fixed headings.
bool treePlayable(const TreeView& tree) {
    const TreeNode* node = tree.selectedItem();
    return node != nullptr && !node->hasChildren() && node->tag != kGroupTag;
}

bool currentRowSelected(const ListView& list) {
    const SongRow* row = list.current();
    return row != nullptr && row->selected();
}

} // namespace

void Form1::showWriteError(const std::exception& e) {
    report(errors::notWrittenToPlay(tempPlaylistPath, e.what()));
}

// Writes the rows' playlist lines to the temporary playlist and hands it over; a failed write hands
// nothing over.
void Form1::playRows(const std::vector<SongRow*>& rows) {
    try {
        std::vector<std::string> lines;
        lines.reserve(rows.size());
        // With short names on, playlistLine gives an empty string for a file that is gone, so that
        // row becomes a blank line instead of being dropped.
        for (const SongRow* row : rows)
            lines.push_back(playlistLine(*row));
        writeFileAtomically(tempPlaylistPath, playlistText(lines));
    } catch (const std::exception& e) {
        showWriteError(e);
        return;
    }
    // Reached only with the new file in place; the return above keeps an earlier temporary
    // playlist from being played as if it were this one.
    playList(tempPlaylistPath);
}

void Form1::playList(const std::string& filename) {
    int result = platform.shellOpen("open", filename);
    // Results up to and including kLastFailure mean failure. The second verb overwrites the first
    // result, so the report below describes the "play" attempt alone.
    if (result <= ShellResult::kLastFailure)
        result = platform.shellOpen("play", filename);
    if (result > ShellResult::kLastFailure)
        return;
    report(errors::playing(filename, shellErrorText(result), platform.playlistPlayerName()));
}

void Form1::itemopen_Click() {
    if (focusControl == Pane::playlistview) {
        const TreeNode* node = playlistview.selectedItem();
        if (node == nullptr)
            return;
        // The node's key is the path of its playlist file, so the file is played as it stands on
        // disk.
        if (node->tag == kPersonalTag) {
            playList(node->key());
            return;
        }
        try {
            // saveList writes the rows by their position keys, so the order played is the
            // playlist's even when songview2 is sorted by another column.
            saveList(tempPlaylistPath, songview2);
        } catch (const std::exception& e) {
            showWriteError(e);
            return;
        }
        playList(tempPlaylistPath);
        return;
    }
    if (ListView* list = focusedList())
        playRows(list->selectedRows());
}

void Form1::itemrandom_Click() {
    std::vector<SongRow*> candidates;
    if (focusControl == Pane::playlistview)
        candidates = songview2.rows();
    else
        candidates = selectedOf(focusedList());
    const int k = static_cast<int>(candidates.size());
    if (k == 0)
        return;

    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // seed_seq keeps 32 bits of each value, so the clock count goes in as two halves.
    std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32)};
    std::mt19937 generator(seed);
    // Double precision, so every candidate of a very large selection can be drawn.
    std::uniform_real_distribution<double> draw(0.0, 1.0);

    // Drawing without replacement: a candidate already taken is drawn again.
    std::vector<bool> taken(static_cast<std::size_t>(k), false);
    std::vector<SongRow*> order;
    order.reserve(candidates.size());
    while (static_cast<int>(order.size()) < k) {
        // With k = 4, a draw of 0.6 gives 2.4 and so index 2.
        const int i = static_cast<int>(k * draw(generator));
        // The range test comes first so that a draw rounded up to 1.0 never indexes past the end
        // of taken. Repeats grow common near the end: 1000 candidates take about 7500 draws on
        // average.
        if (i >= k || taken[static_cast<std::size_t>(i)])
            continue;
        taken[static_cast<std::size_t>(i)] = true;
        order.push_back(candidates[static_cast<std::size_t>(i)]);
    }
    playRows(order);
}

void Form1::songview_DblClick() {
    if (currentRowSelected(songview))
        itemopen_Click();
}

void Form1::songview2_DblClick() {
    if (currentRowSelected(songview2))
        itemopen_Click();
}

void Form1::playlistview_DblClick() {
    if (treePlayable(playlistview))
        itemopen_Click();
}

void Form1::playlistview_KeyPress(int& keyAscii) {
    if (keyAscii != kEnter)
        return;
    // keyAscii is a reference, so the caller sees the zero, for Enter on an unplayable node as
    // well.
    keyAscii = 0;
    if (treePlayable(playlistview))
        itemopen_Click();
}

} // namespace tunedeck
