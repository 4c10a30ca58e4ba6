#pragma once

#include "platform/Platform.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class InotifyWatcher;
class QWidget;
struct UCollator;

// The desktop under Qt: message boxes, the modal dialogs, the busy pointer, the paint pump, the locale, ICU
// collation keys, the hand-offs and trash over GIO, the program's folders, the folder watch over inotify.
class QtPlatform : public tunedeck::Platform {
public:
    QtPlatform();
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    // The main window, which owns the boxes and dialogs once it shows.
    void attach(QWidget* window);

    tunedeck::MsgResult messageBox(const std::string& text, tunedeck::MsgButtons buttons,
                                   tunedeck::MsgIcon icon, const std::string& title) override;
    void setBusy(bool busy) override;
    void doEvents() override;
    std::string thousandsSeparator() override;
    std::string collationKey(const std::string& text) override;
    std::string programFolder() override;
    std::string userConfigFolder() override;
    std::string musicFolder() override;
    int shellOpen(const std::string& verb, const std::string& file) override;
    std::string playlistPlayerName() override;
    std::string textEditorPath() override;
    int openInTextEditor(const std::string& file) override;
    bool moveToTrash(const std::string& path) override;
    void copyFilesToClipboard(const std::string& uriList, const std::string& plainText) override;
    std::vector<std::string> volumes() override;
    // Each dialog model gets its widget here.
    void showModal(tunedeck::ModalDialog dialog) override;
    tunedeck::FolderWatcher* folderWatcher() override;
    // The watcher behind folderWatcher(), made on first use; null when the kernel gives no inotify
    // instance.
    InotifyWatcher* watcher();

private:
    QWidget* dialogOwner() const;
    // The collator of the calling thread: the one opened first on the thread that opened it, a copy of it on
    // any other (a walk's threads make keys at once); null without a collator for the locale.
    const UCollator* collator();

    QWidget* window_ = nullptr;
    UCollator* collator_ = nullptr;
    std::once_flag collatorOpened_;
    std::thread::id collatorThread_;
    // The locale's separator, read once: a QLocale made for each row of a scan costs more than the row.
    std::optional<std::string> separator_;
    int busyDepth_ = 0;
    std::unique_ptr<InotifyWatcher> watcher_;
};
