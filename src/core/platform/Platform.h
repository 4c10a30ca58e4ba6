#pragma once

#include "platform/FolderWatch.h"

#include <string>
#include <variant>
#include <vector>

namespace tunedeck {

class frmAbout;
class frmDir;
class frmOptions;
class frmProperties;

// YesNoDefaultNo: a question whose Yes cannot be taken back; Return alone must not answer it Yes.
// YesToAllNoCancel: the same question asked once for a batch; Return answers No there too.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo, YesToAllNoCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { Ok, Yes, No, YesToAll, Cancel };

// The answer Return alone gives, the box's default button: a front end and the tests' fake agree on it.
constexpr MsgResult returnAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return MsgResult::Yes;
    case MsgButtons::YesNoDefaultNo:
    case MsgButtons::YesToAllNoCancel:
        break;
    }
    return MsgResult::No;
}

// The result codes of a hand-off to the desktop. The handlers read them by number, as the program always
// has: above kLastFailure the application started.
struct ShellResult {
    static constexpr int kFileNotFound = 2;
    static constexpr int kAccessDenied = 5;
    static constexpr int kNoAssociation = 31; // and every other failure
    static constexpr int kLastFailure = 32;
    static constexpr int kStarted = 42;
};

// A dialog model the desktop shows modally. The front end picks the widget for each kind; a new dialog
// joins the list here, and every platform is then told by the compiler to show it.
using ModalDialog = std::variant<frmAbout*, frmOptions*, frmProperties*, frmDir*>;

// Lets one visit answer each kind of dialog with its own lambda.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// What the desktop gives: boxes and dialogs, hand-offs, the trash, the locale, the pointer and the paint
// pump, the program's folders. The main window's own calls are WindowHost's. The program implements it over
// Qt and GIO; tests use a scripted fake.
class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box. Line breaks in text are single '\r' characters.
    virtual MsgResult messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 const std::string& title) = 0;
    // Shows a dialog model modally; returns once the dialog has closed.
    virtual void showModal(ModalDialog dialog) = 0;

    // The desktop hand-off of a file to the application associated with it, with the shell's verb
    // ("open", "play"); the result is one of the ShellResult codes.
    virtual int shellOpen(const std::string& verb, const std::string& file) = 0;
    // The name of the desktop's default application for playlists (audio/x-mpegurl); "" when none is set.
    virtual std::string playlistPlayerName() = 0;
    // The application associated with plain text: its executable (empty when none), and opening a file in it
    // with a result code as above.
    virtual std::string textEditorPath() = 0;
    virtual int openInTextEditor(const std::string& file) = 0;
    // Moves a file to the desktop's trash; false when the trash cannot take it.
    virtual bool moveToTrash(const std::string& path) = 0;
    // Puts songs' files on the desktop's clipboard for other programs: their URLs as a text/uri-list and
    // their paths as plain text (editing::uriList, editing::pathLines).
    virtual void copyFilesToClipboard(const std::string& uriList, const std::string& plainText) = 0;

    // The locale's digit-group separator, for sizes such as 3,906KB.
    virtual std::string thousandsSeparator() = 0;
    // A key whose byte order is the locale's order of the texts: letter case ignored, digit runs as numbers.
    // Safe to call from several threads at once (a walk's threads order the names they list).
    virtual std::string collationKey(const std::string& text) = 0;

    // The arrow-and-hourglass pointer over the main window, on or off.
    virtual void setBusy(bool busy) = 0;
    // Lets pending paint events run; never user input, so no second command can start meanwhile.
    virtual void doEvents() = 0;

    // The folder that holds the program file.
    virtual std::string programFolder() = 0;
    // The per-user configuration folder, used when the program's folder cannot take our files.
    virtual std::string userConfigFolder() = 0;
    // The desktop's music folder (xdg-user-dirs), the songs folder when there are no settings; "" when the
    // desktop names none.
    virtual std::string musicFolder() = 0;
    // The mount points the directory chooser offers as drives: the root first, then the mounted volumes.
    virtual std::vector<std::string> volumes() = 0;

    // The watch of the songs and playlist folders; null when the desktop has none (the core then checks
    // the folders' change times on its timer).
    virtual FolderWatcher* folderWatcher() { return nullptr; }
};

// A desktop that does nothing and refuses what it cannot do: questions are answered No, hand-offs find no
// application, the trash takes nothing, collation is byte order. The fake of the
// tests and the benchmarks' platform start from here and script what they need.
class NullPlatform : public Platform {
public:
    MsgResult messageBox(const std::string& /*text*/, MsgButtons buttons, MsgIcon /*icon*/,
                         const std::string& /*title*/) override {
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    void showModal(ModalDialog /*dialog*/) override {}
    int shellOpen(const std::string& /*verb*/, const std::string& /*file*/) override {
        return ShellResult::kNoAssociation;
    }
    std::string playlistPlayerName() override { return {}; }
    std::string textEditorPath() override { return {}; }
    int openInTextEditor(const std::string& /*file*/) override { return ShellResult::kNoAssociation; }
    bool moveToTrash(const std::string& /*path*/) override { return false; }
    void copyFilesToClipboard(const std::string& /*uriList*/, const std::string& /*plainText*/) override {}
    std::string thousandsSeparator() override { return ","; }
    std::string collationKey(const std::string& text) override { return text; }
    void setBusy(bool /*busy*/) override {}
    void doEvents() override {}
    // Beneath a device: no folder can be made or written there, so nothing lands anywhere by accident.
    std::string programFolder() override { return "/dev/null/program"; }
    std::string userConfigFolder() override { return "/dev/null/config"; }
    // No desktop folder: the songs folder falls back to $HOME/Music.
    std::string musicFolder() override { return {}; }
    std::vector<std::string> volumes() override { return {"/"}; }
};

} // namespace tunedeck
