#pragma once

#include "platform/FolderWatch.h"
#include "platform/Platform.h"
#include "platform/WindowHost.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tunedeck::test {

// A scripted watch of folders: records what is watched, and answers Watching unless told otherwise for a
// folder (or for every folder after the first `limit` watches, as a kernel out of watches does).
class FakeFolderWatcher : public FolderWatcher {
public:
    std::set<std::string> watched;
    std::vector<std::string> unwatched;
    std::map<std::string, Watch> answers;
    int limit = -1; // watches allowed; -1 for no limit
    int watchCalls = 0;
    // "watch <folder>" and "unwatch <folder>", in order.
    std::vector<std::string> calls;
    int unwatchAllCalls = 0;

    // Runs as a folder is watched: another program changing it just then.
    std::function<void(const std::string&)> onWatch;

    Watch watch(const std::string& folder) override {
        ++watchCalls;
        calls.push_back("watch " + folder);
        if (onWatch)
            onWatch(folder);
        if (auto it = answers.find(folder); it != answers.end())
            return it->second;
        if (limit >= 0 && static_cast<int>(watched.size()) >= limit)
            return Watch::LimitReached;
        watched.insert(folder);
        return Watch::Watching;
    }
    void unwatch(const std::string& folder) override {
        unwatched.push_back(folder);
        calls.push_back("unwatch " + folder);
        watched.erase(folder);
    }
    void unwatchAll() override {
        ++unwatchAllCalls;
        watched.clear();
    }
};

// A scripted desktop and main window: records every message box and answers Yes/No questions from a queue
// (Yes when the queue is empty, unless told otherwise), and records what the window is asked to do.
class FakePlatform : public NullPlatform, public NullWindowHost {
public:
    struct Box {
        std::string text;
        MsgButtons buttons;
        MsgIcon icon;
        std::string title;
    };

    std::vector<Box> boxes;
    std::deque<MsgResult> answers;
    MsgResult defaultAnswer = MsgResult::Yes;
    // An empty queue answers each question as Return alone would, with the box's default button.
    bool answerWithReturn = false;
    int busyDepth = 0;
    int doEventsCalls = 0;
    std::string separator = ",";
    // Beneath a device: no folder can be made or written there, not even by root.
    std::string programDir = "/dev/null/program";
    std::string configDir = "/dev/null/config";
    bool otherInstance = false;
    // The screens' areas in twips; none: the placement is not checked.
    std::vector<Rect> screenAreas;
    std::vector<Rect> screens() override { return screenAreas; }
    FontGrowth grownFont;
    FontGrowth fontGrowth() override { return grownFont; }
    int activations = 0;
    int aboutShown = 0;
    int closeRequests = 0;
    int windowShown = 0;

    MsgResult messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) override;
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void doEvents() override { ++doEventsCalls; }
    std::string thousandsSeparator() override { return separator; }
    std::string collationKey(const std::string& text) override;
    std::string programFolder() override { return programDir; }
    std::string userConfigFolder() override { return configDir; }
    std::string musicDir; // the desktop's music folder; "" when it names none
    std::string musicFolder() override { return musicDir; }
    bool otherInstanceRunning(const std::string&) override { return otherInstance; }
    void activateOtherInstance() override { ++activations; }
    void showMainWindow() override { ++windowShown; }
    void closeMainWindow() override { ++closeRequests; }
    std::vector<std::string> volumeList{"/"};
    std::vector<std::string> volumes() override { return volumeList; }
    // Modal dialogs run these scripts when shown (nothing when unset).
    std::function<void(frmOptions&)> onOptions;
    std::function<void(frmProperties&)> onProperties;
    std::function<void(frmDir&)> onDir;
    void showModal(ModalDialog dialog) override;
    int optionsShown = 0;
    int propertiesShown = 0;

    // Hand-offs: every call is recorded; results come from the fields.
    struct ShellCall {
        std::string verb;
        std::string file;
    };
    std::vector<ShellCall> shellCalls;
    std::deque<int> shellResults; // empty: started
    int shellOpen(const std::string& verb, const std::string& file) override;
    // The desktop's default application for playlists; "" for none.
    std::string playerName = "Rhythmbox";
    std::string playlistPlayerName() override { return playerName; }
    std::string editorPath = "/usr/bin/gedit";
    int editorResult = ShellResult::kStarted;
    std::vector<std::string> edited;
    std::string textEditorPath() override { return editorPath; }
    int openInTextEditor(const std::string& file) override {
        edited.push_back(file);
        return editorResult;
    }
    bool trashWorks = true;
    // Files the trash refuses even while it works, as one on a volume without a trash folder.
    std::set<std::string> trashRefuses;
    std::vector<std::string> trashed;
    bool moveToTrash(const std::string& path) override;
    // What Copy put on the desktop's clipboard, in order; empty while nothing was.
    struct ClipboardFiles {
        std::string uriList;
        std::string plainText;
    };
    std::vector<ClipboardFiles> clipboardPuts;
    void copyFilesToClipboard(const std::string& uriList, const std::string& plainText) override {
        clipboardPuts.push_back({uriList, plainText});
    }

    std::vector<Pane> focusMoves;
    void setFocus(Pane pane) override { focusMoves.push_back(pane); }

    // The desktop's watch of folders; none when hasWatcher is false.
    FakeFolderWatcher watcher;
    bool hasWatcher = true;
    FolderWatcher* folderWatcher() override { return hasWatcher ? &watcher : nullptr; }
    // The row at the top of each list pane's view, as the lists' views would keep it.
    std::map<Pane, int> topRows;
    int topRow(Pane pane) override {
        auto it = topRows.find(pane);
        return it == topRows.end() ? -1 : it->second;
    }
    void setTopRow(Pane pane, int position) override { topRows[pane] = position; }
    bool editOpen = false;
    bool labelEditOpen() override { return editOpen; }

    std::vector<Pane> labelEdits;
    void startLabelEdit(Pane pane) override { labelEdits.push_back(pane); }
    // Runs when the pop-up is shown: a test picks an item there.
    std::function<void()> onPopup;
    int popups = 0;
    void showPopupMenu() override {
        ++popups;
        if (onPopup)
            onPopup();
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> texts() const;
};

} // namespace tunedeck::test
