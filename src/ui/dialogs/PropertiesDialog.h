/*
 * Declares a tabbed dialog that shows a model's values and passes edits back to it. The accessors
 * expose the live widgets, with field() and label() finding theirs by object name, and refresh()
 * redraws the widgets from the model.
 */
#pragma once

#include "dialogs/ModelDialog.h"
#include <QIcon>

namespace tunedeck {
class frmProperties;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The properties dialog over its core model: a "General" tab of read-only details and, for a song, an
// "Mpeg 3" tab with the tag editor.
class PropertiesDialog : public ModelDialog {
    Q_OBJECT
public:
    // At 15 twips per pixel, 5508 is 367.2 pixels.
    static constexpr int kWidthTwips = 5508;
    static constexpr int kHeightTwips = 5604;

    PropertiesDialog(tunedeck::frmProperties& model, const QIcon& songPicture, const QIcon& playlistPicture,
                     double twipsPerPixelX, double twipsPerPixelY, QWidget* owner = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QLabel* heading() const { return heading_; }
    // Returns null for an unknown name, so a misspelt one shows up only when the result is used.
    QLineEdit* field(const char* name) const;
    QLabel* label(const char* name) const;
    QCheckBox* includeTag() const { return check1_; }
    QComboBox* genreBox() const { return genre_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void refresh() override;

    // Held by reference: it must outlive the dialog, whose signal handlers call it.
    tunedeck::frmProperties& model_;
    QTabWidget* tabs_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* heading_ = nullptr;
    QIcon songPicture_;
    QIcon playlistPicture_;
    QCheckBox* check1_ = nullptr;
    QComboBox* genre_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // True while refresh() runs; the tab and genre-text handlers then ignore their signals.
    bool refreshing_ = false;
};
