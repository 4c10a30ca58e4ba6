#pragma once

#include "platform/Platform.h"

#include <memory>

class InstanceChannel;
class MainWindow;
class QWidget;
struct UCollator;

// The desktop under Qt: message boxes, the busy pointer, the paint pump, the locale, ICU collation keys,
// the program's folders, the second-instance channel and the main window's calls.
class QtPlatform : public tunedeck::Platform {
public:
    QtPlatform();
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    // The window the window calls and the pop-up menu go to.
    void attach(MainWindow* window);
    InstanceChannel& instanceChannel() const { return *channel_; }

    tunedeck::MsgResult messageBox(const std::string& text, tunedeck::MsgButtons buttons,
                                   tunedeck::MsgIcon icon, const std::string& title) override;
    void setBusy(bool busy) override;
    void doEvents() override;
    std::string thousandsSeparator() override;
    std::string collationKey(const std::string& text) override;
    std::string programFolder() override;
    std::string userConfigFolder() override;
    bool otherInstanceRunning(const std::string& settingsPath) override;
    void activateOtherInstance() override;
    double twipsPerPixelX() override;
    double twipsPerPixelY() override;
    void showMainWindow() override;
    void closeMainWindow() override;
    int shellOpen(const std::string& verb, const std::string& file) override;
    std::string textEditorPath() override;
    int openInTextEditor(const std::string& file) override;
    bool moveToTrash(const std::string& path) override;
    void setFocus(tunedeck::Pane pane) override;
    void startLabelEdit(tunedeck::Pane pane) override;
    void showPopupMenu() override;
    std::vector<std::string> volumes() override;
    // Each dialog model gets its widget here.
    void showModal(tunedeck::ModalDialog dialog) override;

private:
    QWidget* dialogOwner() const;

    MainWindow* window_ = nullptr;
    std::unique_ptr<InstanceChannel> channel_;
    UCollator* collator_ = nullptr;
    bool collatorTried_ = false;
    int busyDepth_ = 0;
};
