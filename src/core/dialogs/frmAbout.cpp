/*
 * Fills the about box from the title and version constants and shows it modally; Form_Load has to
 * come before showModal, because the title, the notice and the contact lines are empty until it
 * runs.
 */
#include "dialogs/frmAbout.h"

#include "Form1.h"
#include "Version.h"

namespace tunedeck {

std::string frmAbout::titleText(const std::string& title, int major, int minor) {
    return title + " v" + std::to_string(major) + "." + std::to_string(minor);
}

void frmAbout::Form_Load() {
    lblTitle = titleText(kAppTitle, kVersionMajor, kVersionMinor);
    lblDisclaimer = "Copyright (c) 2026 The Tunedeck developers. Released under the MIT License.";
    contactLines = {"Tunedeck", "A manager for a folder of MP3 files and their playlists",
                    "Made by the Tunedeck developers"};
}

void Form1::itemabout_Click() {
    frmAbout box;
    box.Form_Load();
    platform.showModal(&box);
}

} // namespace tunedeck
