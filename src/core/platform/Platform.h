#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tunedeck {

class frmAbout;
class frmDir;
class frmOptions;
class frmProperties;

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { Ok, Yes, No };

// The three panes of the main window, as the handlers name them.
enum class Pane { None, songview, playlistview, songview2 };

// Everything the desktop provides. The program implements it over Qt and GIO; tests use a scripted fake.
class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box. Line breaks in text are single '\r' characters.
    virtual MsgResult messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 const std::string& title) = 0;

    // The arrow-and-hourglass pointer over the main window, on or off.
    virtual void setBusy(bool busy) = 0;
    // Lets pending paint events run; never user input, so no second command can start meanwhile.
    virtual void doEvents() = 0;

    // The locale's digit-group separator, for sizes such as 3,906KB.
    virtual std::string thousandsSeparator() = 0;
    // A key whose byte order is the locale's order of the texts: letter case ignored, digit runs as numbers.
    virtual std::string collationKey(const std::string& text) = 0;

    // The folder that holds the program file.
    virtual std::string programFolder() = 0;
    // The per-user configuration folder, used when the program's folder cannot take our files.
    virtual std::string userConfigFolder() = 0;

    // Second-instance detection: true when another copy runs for the same settings file. When one runs,
    // activateOtherInstance asks it to restore and raise its window.
    virtual bool otherInstanceRunning(const std::string& settingsPath) = 0;
    virtual void activateOtherInstance() = 0;

    // Screen factors for pixel/twip conversion.
    virtual double twipsPerPixelX() = 0;
    virtual double twipsPerPixelY() = 0;

    // Shows the main window (not modal) as the window model places it.
    virtual void showMainWindow() = 0;
    // Closes the main window; the front end then runs Form_Unload and ends the program.
    virtual void closeMainWindow() = 0;

    // The desktop hand-off of a file to the application associated with it, with the shell's verb
    // ("open", "play"). Result codes: above 32 started; 2 missing file; 5 access refused; 31 no
    // association or any other failure.
    virtual int shellOpen(const std::string& verb, const std::string& file) = 0;
    // The application associated with plain text: its executable (empty when none), and opening a file in it
    // with a result code as above.
    virtual std::string textEditorPath() = 0;
    virtual int openInTextEditor(const std::string& file) = 0;
    // Moves a file to the desktop's trash; false when the trash cannot take it.
    virtual bool moveToTrash(const std::string& path) = 0;

    // Moves the keyboard focus to a pane, as a click on it would (its GotFocus handler follows).
    virtual void setFocus(Pane pane) = 0;

    // Starts the in-place edit of the pane's current row name (lists) or selected node text (tree).
    virtual void startLabelEdit(Pane pane) = 0;
    // Shows the pop-up menu ("contextmenu") at the pointer; returns once the chosen command has run.
    virtual void showPopupMenu() = 0;

    // The mount points the directory chooser offers as drives: the root first, then the mounted volumes.
    virtual std::vector<std::string> volumes() = 0;

    virtual void showModal(frmAbout& dialog) = 0;
    virtual void showModal(frmOptions& dialog) = 0;
    virtual void showModal(frmProperties& dialog) = 0;
    virtual void showModal(frmDir& dialog) = 0;
};

} // namespace tunedeck
