#pragma once

#include "models/Signal.h"

#include <string>

namespace tunedeck {

// The two-panel status bar: panel 1 describes songview, panel 2 songview2.
class StatusBar {
public:
    // Any number other than 1 means panel 2, here and in setPanelText.
    const std::string& panelText(int panel) const { return panel == 1 ? panel1_ : panel2_; }
    void setPanelText(int panel, std::string text) {
        (panel == 1 ? panel1_ : panel2_) = std::move(text);
        changed();
    }
    int panel1Width() const { return panel1Width_; }
    void setPanel1Width(int twips) {
        panel1Width_ = twips;
        changed();
    }

    // A notice beside the two panels about the program itself (a folder not watched, a songs folder gone);
    // "" when there is none.
    const std::string& notice() const { return notice_; }
    void setNotice(std::string text) {
        notice_ = std::move(text);
        changed();
    }

    Signal<> changed;

private:
    std::string panel1_;
    std::string panel2_;
    std::string notice_;
    int panel1Width_ = 2172;
};

} // namespace tunedeck
