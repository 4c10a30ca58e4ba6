#pragma once

#include "models/Pane.h"
#include "models/PaneGeometry.h"

#include <string>
#include <vector>

namespace tunedeck {

struct FontGrowth {
    double x = 1;
    double y = 1;
};

// What the front end's main window does when a handler asks: show and close it, move the focus, start an
// in-place edit, pop up the menu, and the screen factors its pixels convert by. The hand-over to another
// copy of the program belongs here too: which copy's window is on show is decided before this one shows.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Second-instance detection: true when another copy runs for the same settings file. When one runs,
    // activateOtherInstance asks it to restore and raise its window.
    virtual bool otherInstanceRunning(const std::string& settingsPath) = 0;
    virtual void activateOtherInstance() = 0;

    // Screen factors for pixel/twip conversion.
    virtual double twipsPerPixelX() = 0;
    virtual double twipsPerPixelY() = 0;
    // The screens' areas a window may take (panels left out), in twips; none when not known.
    virtual std::vector<Rect> screens() = 0;
    // How much larger the screen's font is than the font the layout was drawn for, across and down: the
    // default window and panes grow by as much, as the dialogs do. Never below 1.
    virtual FontGrowth fontGrowth() = 0;

    // Shows the main window (not modal) as the window model places it.
    virtual void showMainWindow() = 0;
    // Closes the main window; the front end then runs Form_Unload and ends the program.
    virtual void closeMainWindow() = 0;
    // Moves the keyboard focus to a pane, as a click on it would (its GotFocus handler follows).
    virtual void setFocus(Pane pane) = 0;
    // Starts the in-place edit of the pane's current row name (lists) or selected node text (tree).
    virtual void startLabelEdit(Pane pane) = 0;
    // Shows the pop-up menu ("contextmenu") at the pointer; returns once the chosen command has run.
    virtual void showPopupMenu() = 0;
    // Moves the keyboard focus into the find bar's field, its text selected.
    virtual void focusFindBar() = 0;

    // The displayed position of the row at the top of a list pane's view (-1 when the pane shows none),
    // and scrolling the view so that the row at `position` is at its top: a list filled again comes back
    // where the user was.
    virtual int topRow(Pane pane) = 0;
    virtual void setTopRow(Pane pane, int position) = 0;
    // True while an in-place edit is open in any pane: changes from outside wait until it closes.
    virtual bool labelEditOpen() = 0;
};

// A window that is never on screen: no other copy runs, 15 twips to the pixel, no screens, and showing,
// closing, focus, edits and the pop-up do nothing. The fake of the tests and the benchmarks' host start from
// here.
class NullWindowHost : public WindowHost {
public:
    bool otherInstanceRunning(const std::string& /*settingsPath*/) override { return false; }
    void activateOtherInstance() override {}
    double twipsPerPixelX() override { return 15; }
    double twipsPerPixelY() override { return 15; }
    std::vector<Rect> screens() override { return {}; }
    FontGrowth fontGrowth() override { return {}; }
    void showMainWindow() override {}
    void closeMainWindow() override {}
    void setFocus(Pane /*pane*/) override {}
    void startLabelEdit(Pane /*pane*/) override {}
    void showPopupMenu() override {}
    void focusFindBar() override {}
    int topRow(Pane /*pane*/) override { return -1; }
    void setTopRow(Pane /*pane*/, int /*position*/) override {}
    bool labelEditOpen() override { return false; }
};

} // namespace tunedeck
