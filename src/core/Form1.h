#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/FolderFollowing.h"
#include "catalogue/RowOptions.h"
#include "catalogue/SongRows.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmProperties.h"
#include "editing/Clipboard.h"
#include "editing/FileTransfer.h"
#include "editing/RenameJournal.h"
#include "models/ListView.h"
#include "models/Menu.h"
#include "models/PaneGeometry.h"
#include "models/StatusBar.h"
#include "models/TreeView.h"
#include "platform/AppError.h"
#include "platform/ErrorMessages.h"
#include "platform/Platform.h"
#include "platform/WindowHost.h"
#include "playlists/PlaylistDocument.h"
#include "shell/AppSettings.h"
#include "shell/SplitterDrag.h"

#include <concepts>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck {

struct FolderChangeSet;

// The main window's model: every handler and command under the names the window design gives them, the
// controls the views mirror, and the parts that hold the rest of the run's state (settings, song
// catalogue, clipboard, splitter drag). The definitions live in the folder of their subject (shell/,
// catalogue/, playlists/, editing/, menus/, dialogs/).
class Form1 {
public:
    Form1(Platform& platform, WindowHost& windowHost);
    // A fake desktop that also plays the main window (the tests', the benchmarks') serves as both.
    template <class Desktop>
    requires std::derived_from<Desktop, Platform> && std::derived_from<Desktop, WindowHost>
    explicit Form1(Desktop& desktop) : Form1(desktop, desktop) {}
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    Platform& platform;
    WindowHost& windowHost;

    // ---- The parts that hold the state of the run ---------------------------------------------------
    AppSettings settings;
    Catalogue catalogue{settings};
    Clipboard clipboard;
    SplitterDrag splitterDrag;

    // ---- Window, panes and controls ----------------------------------------------------------------
    WindowModel window;
    PaneGeometry panes;
    StatusBar StatusBar1;
    Menu menu;
    ListView songview;
    ListView songview2;
    TreeView playlistview;

    Pane focusControl = Pane::None;
    TreeNode* currentNode = nullptr;
    // Set by the front end when the main window closes: a walk of the songs folder under way stops.
    bool closing = false;

    // Fills the catalogue's genre table.
    void initGenres();

    // ---- Application shell: settings, start-up and shutdown, layout --------------------------------
    // Where tunedeck.ini and temp.m3u live; chosen in the constructor.
    std::string settingsPath;
    std::string tempPlaylistPath;

    // Returns false when another instance runs: this one must end at once, showing nothing.
    bool Form_Load();
    void Form_Unload();
    void itemexit_Click();
    void itemabout_Click();

    std::string readSetting(const std::string& section, const std::string& key, const std::string& def);
    void writeSetting(const std::string& section, const std::string& key, const std::string& value);

    int clientWidth() const;
    int clientHeight() const;
    void Form_Resize();
    void placeHorizontalSplitter(int& y);
    void placeVerticalSplitter(int& x);
    // Pointer positions are in twips within the grab bar.
    void imgSplitter_MouseDown(int x, int y);
    void imgSplitter_MouseMove(int x, int y);
    void imgSplitter_MouseUp(int x, int y);
    void imgSplitter2_MouseDown(int x, int y);
    void imgSplitter2_MouseMove(int x, int y);
    void imgSplitter2_MouseUp(int x, int y);
    // Brings the split within the bounds a splitter drag keeps in this client area; true when it moved.
    bool fitSplit();

    // Every menu item's click goes through here (name and control-array index), and every menu that is
    // about to open.
    void menu_Click(const std::string& name, int index = -1);
    void menu_AboutToShow(const std::string& name);

    // ---- Song catalogue: rows, scan and tree, navigation and panels ---------------------------------
    SongRow* addItem(const std::string& entry, const std::string& category, ListView& list,
                     RowOptions options, int itemnumber, SongRow* oldItem);
    // The full path of a song file: songs folder, category path, "/", name and ending, byte for byte.
    std::string songFileName(std::string_view name, std::string_view category, std::string_view ending) const;
    // The file a row stands for, with the row's own ending.
    std::string songFileName(const SongRow& row) const;
    static bool fileExists(const std::string& filename);
    // A length as the lists show it (durationText).
    static std::string getTime(double time);
    static std::string getDisplayNumber(int number);
    static std::string itemKey(int itemnumber);
    std::string totalTime(const ListView& list, int column) const;

    void buildTree();
    // What the last buildTree's walk took, for the report a test or benchmark may ask for.
    WalkTimes lastWalk;
    void scanFolder(const std::string& category, int depth, ListView& list, ScanOptions options,
                    int& itemnumber);
    // What makeRow takes from the settings, the genre table and the locale.
    catalogue::RowFormat rowFormat();
    void listPlaylists(const std::string& folder);
    void itemrefresh_Click();

    // ---- Following the folders: changes made by other programs ---------------------------------------
    // Starts watching the songs folder's tree and the playlist folder (after buildTree).
    void startWatching();
    // The folders the last walk came to and how each is watched.
    FollowedFolders followed;
    // A settled batch of watch events: the rows, nodes and the list on show follow what changed, keeping
    // the selection, the scroll position, the arrangement and the filter. The front end calls it only
    // while no command runs and no in-place edit is open.
    void folders_Changed(const FolderEvents& events);
    // The front end's timer, every kWatchTickMs: folders that give no events are checked by their change
    // times, no more often than every kPollMs.
    static constexpr int kWatchTickMs = 1000;
    static constexpr int kPollMs = 5000;
    void watchTimer_Tick();

    void playlistview_Expand(TreeNode* node);
    void playlistview_NodeClick(TreeNode* node);
    void playlistview_GotFocus();
    void songview_GotFocus();
    void songview2_GotFocus();
    void updatePanel1();
    void updatePanel2(bool isPlaylist);

    // The find bar over songview: Edit > Find shows it, typing filters songview to the songs that hold
    // every word typed, Esc takes the filter away and hides the bar.
    std::string findText;
    void itemfind_Click();
    void txtFind_Change(const std::string& text);
    void txtFind_KeyDown(int keyCode);

    // ---- Playlists: files and sorting ----------------------------------------------------------------
    // The parts of the file songview2 shows that no row carries; loadPlaylist fills it, saveList uses it.
    PlaylistDocument shownPlaylist;
    void loadPlaylist(const std::string& path);
    // Reads the playlist on show again from its file (changed by another program, or by a command that
    // merged its change into another's), keeping the selection, the current row and the place in the list
    // as far as their songs are still there.
    void reloadShownPlaylist();
    bool saveList(const std::string& filename, ListView& list);
    // The line a row gets in a playlist file, without its line end.
    std::string playlistLine(const SongRow& row) const;
    // A song rename carried into the playlists: those that named the song file before it was renamed (the
    // one on show among them when its rows do), as the journal holds them, and those that could not be
    // read.
    struct SongRename {
        editing::RenameJournal journal;
        std::string journalFile; // "" while no journal was written
        bool shown = false;
        std::vector<errors::FileFailure> failed;
    };
    // Before the song file oldPath is renamed to newPath: finds the personal playlists that name it and,
    // when there are any, writes the journal.
    SongRename planSongRename(const std::string& oldPath, const std::string& newPath);
    // After the file was renamed (newName its new song name): the rows of the playlist on show that name
    // it take the new name and its file is written from them; every other playlist of the plan is
    // rewritten, one file at a time; then the journal goes. Those that could not be written are told of
    // once, after all, with how many were.
    void renameInPlaylists(SongRename& rename, const std::string& newName);
    // A song rename the program was stopped in the middle of is finished, or dropped when the file was
    // never renamed. Nothing is said unless something could not be repaired.
    void finishUnfinishedRename();
    // Called after each step of a journaled song rename: a test's place to stop the program.
    editing::RenameSteps renameSteps;

    void sortColumns(ListView& list, int index);
    void songview_ColumnClick(int position);
    void songview2_ColumnClick(int position);
    void itemsort_Click(int index);
    void itemsort2_Click(int index);

    // ---- Playlist commands: delete and remove, play, create, maintain ---------------------------------
    void itemdelete_Click();
    void renumberItems();
    void playList(const std::string& filename);
    void itemopen_Click();
    void itemrandom_Click();
    void songview_DblClick();
    void songview2_DblClick();
    void songview_KeyDown(int keyCode);
    void songview2_KeyDown(int keyCode);
    void playlistview_DblClick();
    void playlistview_KeyPress(int& keyAscii);
    void playlistview_KeyDown(int keyCode);
    static bool nodeExists(const TreeView& tree, const std::string& key);
    // Makes the next free "New Playlist" file and its node; throws AppError when none can be made.
    std::string makeNewPlaylistFile();
    void startNewPlaylist();
    void itemnewplaylist_Click();
    void itemplaylist_Click();
    void playlistview_BeforeLabelEdit(bool& cancel);
    void playlistview_AfterLabelEdit(bool& cancel, const std::string& newString);
    void itemreload_Click();
    void itemedit_Click();

    // ---- Song list editing: drag and drop, clipboard, renaming songs ----------------------------------
    // Drop effects as the drag protocol numbers them.
    static constexpr int kDropEffectCopy = 1;
    static constexpr int kDropEffectMove = 2;
    // Drag start: sets the drop gate and returns the effect the source offers.
    int songview_OLEStartDrag();
    int songview2_OLEStartDrag();
    // Data request: the drag text of the source list ("2,5,6,").
    std::string songview_OLESetData() const;
    std::string songview2_OLESetData() const;
    // The row under the pointer (its displayed position), or -1 over empty space.
    void songview2_OLEDragOver(int position);
    // `text` is empty when the data holds no plain text.
    void songview2_OLEDragDrop(const std::optional<std::string>& text, int effect);
    // The files of a list's selected rows, in display order: what a drag out of the list or Copy hands to
    // other programs beside the drag text and the song clipboard.
    std::vector<std::string> selectedSongFiles(const ListView& list) const;
    // Files dropped from another program (a file manager's text/uri-list) onto songview2 while it shows a
    // playlist, or onto a playlist node of the tree. The songs of the songs folder among them are added as
    // a copy drop adds songs; one message tells how many others were not added.
    bool songview2_AcceptsFiles() const;
    bool playlistview_AcceptsFiles(const TreeNode* node) const;
    void songview2_FileDrop(const editing::DroppedFiles& files);
    void playlistview_FileDrop(TreeNode* node, const editing::DroppedFiles& files);
    // Songs dragged from either list onto a playlist node (one that takes files): `effect` tells the source
    // as it does to songview2 (copy: songview, move: songview2), `text` is its drag text. The songs are
    // appended to that playlist as a copy drop appends them, whichever list they came from.
    void playlistview_OLEDragDrop(TreeNode* node, const std::optional<std::string>& text, int effect);
    void itemcut_Click();
    void itemcopy_Click();
    void itempaste_Click();
    void itemselectall_Click();
    void iteminvertselection_Click();
    void itemrename_Click();
    // Rename of the focused pane, and F2 in a song list: the in-place edit, where there is something to edit.
    void startRename(Pane pane);
    void songview_AfterLabelEdit(bool& cancel, std::string& newString);
    void songview2_AfterLabelEdit(bool& cancel, std::string& newString);

    // ---- Dialogs and menus --------------------------------------------------------------------------
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static bool anySelected(const ListView& list);
    void showEditMenu(bool visible);
    // The File menu's Play, Delete, Rename and Properties take the states and the Delete caption the
    // focused pane's pop-up would give them.
    void menufile_Click();
    void menuedit_Click();
    void menuview_Click();
    void songview_MouseUp(int button);
    void songview2_MouseUp(int button);
    void playlistview_MouseUp(int button);
    // The Menu key or Shift+F10: the focused pane's pop-up, as a right click on it gives.
    void menuKey_Press();
    // A shortcut of a pop-up item is about to act: the items take the states the focused pane's pop-up
    // would give them.
    void contextmenu_Shortcut();
    void itemproperties_Click();
    void menuoptions_Click();
    // Shows frmOptions modally (View > Options, Properties with nothing chosen, the first start).
    void showOptionsDialog();
    // The dialogs over the parts they show and change; Properties is about what the focused pane offers.
    frmOptions optionsDialog();
    frmProperties propertiesDialog();

    // ---- Helpers the handlers share ------------------------------------------------------------------
    // True when songview2 shows a playlist (its list tag is neither "" nor "group").
    bool showsPlaylist() const;
    ListView* focusedList();
    MsgResult message(const std::string& text, MsgButtons buttons, MsgIcon icon);
    // The one way a failure reaches the user (reportError): an error's own text in a warning box, or the
    // message a command gives its failure.
    void report(const AppError& error);
    void report(const ErrorMessage& message);
    MsgResult message(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title);

private:
    // The bodies of handlers, each over several parts and other handlers.
    void deletePlaylist();
    void deleteSongs(const std::vector<SongRow*>& rows);
    void removeFromPlaylist(const std::vector<SongRow*>& rows);
    void openNewPlaylist(const std::string& path);
    // A new playlist file for New Playlist and Playlist from songs; nullopt once its failure was shown.
    std::optional<std::string> newPlaylistFile();
    // Appends the songs to the playlist on show: a row each whose file is there, a line each in any case.
    // Lines appended keep what another program wrote before them, so a file changed outside still gets
    // them at its end and is read again after; a file deleted outside gets the rows and a save that asks
    // first. False when that save wrote nothing (the user was told).
    bool appendToShown(const std::string& playlist, const std::vector<const SongRow*>& songs);
    // errno when the playlist on show is `playlist` and could not be read back whole (0 otherwise): the
    // lines just appended are in the file, and a save would lose what was not read.
    int readBackError(const std::string& playlist) const;
    // Appends the dropped files that are songs of the songs folder to `playlist`: through the list when it
    // is the one on show, else to its file alone.
    void addDroppedFiles(const std::string& playlist, const editing::DroppedFiles& files);
    // Appends dropped songs to `playlist`: through the list when it is the one on show (saying so when the
    // file could not be read back whole), else to its file alone.
    void appendSongs(const std::string& playlist, const std::vector<SongRow>& songs);
    // Dropped songs appended to the playlist on show, `playlist`, and the panel told.
    void dropIntoShown(const std::string& playlist, const std::vector<const SongRow*>& songs);
    void playRows(const std::vector<SongRow*>& rows);
    // loadPlaylist's work; `quiet` (a reload) shows no outside-lines message, passes over a file that is
    // gone and leaves a file it cannot read to its caller (shownPlaylist.readError).
    void readPlaylist(const std::string& path, bool quiet);
    // Writes the bytes saveList made for the playlist on show: at once while the file is as read, else
    // merged into what another program made of it, asked about when it was deleted, or refused. False
    // when nothing was written (the user was told); songview2 then shows the file as it is.
    bool writeShownPlaylist(std::string bytes);
    void showWriteError(const std::exception& e);
    // Sets the pop-up's items for a pane as its right click does; false when the pane has no pop-up now
    // (no pane, a heading node or no node in the tree).
    bool setUpPopupFor(Pane pane);
    // How a walk of the songs folder reports: what it left out into `failures`, and with a prefix the count
    // in panel 1. reportWalkFailures then shows each kind in one box, after the walk.
    ScanHooks scanHooks(std::string progressPrefix, WalkFailures& failures);
    void reportWalkFailures(const WalkFailures& failures);
    // Following the folders: what one batch (or one look of the timer) changed, applied to the rows, the
    // nodes and the list on show.
    void followChanges(const FolderChangeSet& changes);
    // The songs of the touched folders in songview and the folder nodes; returns the category paths where
    // something changed and fills the files that appeared, went, or show other tags now.
    std::vector<std::string> followSongFolders(const FolderChangeSet& changes, std::vector<std::string>& came,
                                               std::vector<std::string>& went,
                                               std::vector<std::string>& rewritten);
    void followPlaylistFolder(const FolderChangeSet& changes);
    // Takes nodes away from the tree; when one of them was on show, songview2 empties as after a delete.
    void dropNodes(const std::vector<TreeNode*>& nodes);
    // Walks the folder node on show again, keeping its selection, current row and top row.
    void showFolderAgain(const FolderChangeSet& changes);
    // Refresh that comes back to the same place: nodes expanded, the node selected and the one on show,
    // and the selection, current row and top row of both lists, as far as they still exist.
    void refreshKeepingPlace();
    // Watches one folder, or leaves it to the timer; true when it changed since the walk opened it (or may
    // have, within the file system's time steps), so that it must be listed again.
    bool watchFolder(FolderWatcher* watcher, const std::string& path, FollowedFolders::Folder& folder,
                     bool& limitReached, std::string& noEvents);
    void songsFolderGone();
};

} // namespace tunedeck
