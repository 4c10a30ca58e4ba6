#pragma once

#include <string>
#include <vector>

namespace tunedeck {

// The about box: a fixed-size modal window that names the program and its version, shows the legal
// notice and a contact block, and closes with OK. The front end shows the main window's icon in it.
class frmAbout {
public:
    static constexpr int kWidth = 5316; // twips
    static constexpr int kHeight = 4452;

    std::string caption = "About Tunedeck";
    std::string lblTitle;                  // "Tunedeck v1.0"
    std::string lblDisclaimer;             // the legal notice
    std::vector<std::string> contactLines; // read-only lines of the contact block

    // Fills the labels, as the box does when it opens.
    void Form_Load();

    // "{title} v{major}.{minor}", each number in plain decimal.
    static std::string titleText(const std::string& title, int major, int minor);
};

} // namespace tunedeck
