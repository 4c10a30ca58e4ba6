/*
 * Declares a fixed-size form for editing captions, bitrate, folders and naming choices held in a
 * model object. The accessors hand out the live controls, so a caller can read or drive them
 * directly, while refresh() is the override that brings them back in line with the model. The
 * model comes in by reference and no copy of it is kept here.
 */
#pragma once

#include "dialogs/ModelDialog.h"

namespace tunedeck {
class frmOptions;
}

class QLineEdit;
class QPushButton;
class QRadioButton;

// The options dialog over its core model: the controls mirror the model, every edit goes straight into
// it, and OK and Cancel run the model's own handlers.
class OptionsDialog : public ModelDialog {
    Q_OBJECT
public:
    // Twips are 1440 to the inch: at 15 twips per pixel, a width of 4920 is 328 pixels.
    static constexpr int kWidthTwips = 4920;
    static constexpr int kHeightTwips = 4236;

    OptionsDialog(tunedeck::frmOptions& model, double twipsPerPixelX, double twipsPerPixelY,
                  QWidget* owner = nullptr);

    QLineEdit* captionField() const { return caption_; }
    QLineEdit* bitrateField() const { return bitrate_; }
    QLineEdit* musicDirField() const { return musicDir_; }
    QLineEdit* playlistDirField() const { return playlistDir_; }
    QPushButton* chooseMusicButton() const { return chooseMusic_; }
    QPushButton* choosePlaylistButton() const { return choosePlaylist_; }
    QRadioButton* tagOption() const { return tagInfo_; }
    QRadioButton* folderOption() const { return folderInfo_; }
    QRadioButton* shortNamesOption() const { return shortNames_; }
    QRadioButton* longNamesOption() const { return longNames_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void refresh() override;

    // A reference, so the model has to outlive the dialog.
    tunedeck::frmOptions& model_;
    // These pointers start null, and the accessors above return them unchecked.
    QLineEdit* caption_ = nullptr;
    QLineEdit* bitrate_ = nullptr;
    QLineEdit* musicDir_ = nullptr;
    QLineEdit* playlistDir_ = nullptr;
    QPushButton* chooseMusic_ = nullptr;
    QPushButton* choosePlaylist_ = nullptr;
    QRadioButton* tagInfo_ = nullptr;
    QRadioButton* folderInfo_ = nullptr;
    QRadioButton* shortNames_ = nullptr;
    QRadioButton* longNames_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
