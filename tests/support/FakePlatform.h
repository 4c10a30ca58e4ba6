#pragma once

#include "platform/Platform.h"

#include <deque>
#include <string>
#include <vector>

namespace tunedeck::test {

// A scripted desktop: records every message box and answers Yes/No questions from a queue (Yes when the
// queue is empty, unless told otherwise).
class FakePlatform : public Platform {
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
    int busyDepth = 0;
    int doEventsCalls = 0;
    std::string separator = ",";
    std::string programDir = "/nonexistent/program";
    std::string configDir = "/nonexistent/config";
    bool otherInstance = false;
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
    bool otherInstanceRunning(const std::string&) override { return otherInstance; }
    void activateOtherInstance() override { ++activations; }
    double twipsPerPixelX() override { return 15; }
    double twipsPerPixelY() override { return 15; }
    void showMainWindow() override { ++windowShown; }
    void closeMainWindow() override { ++closeRequests; }
    void showModal(frmAbout&) override { ++aboutShown; }

    // The texts of the boxes shown so far.
    std::vector<std::string> texts() const;
};

} // namespace tunedeck::test
