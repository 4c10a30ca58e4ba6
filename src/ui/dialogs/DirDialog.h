#pragma once

#include "dialogs/ModelDialog.h"

#include <string>
#include <vector>

namespace tunedeck {
class frmDir;
}

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The directory chooser over its core model: a drive list over a directory list whose double click opens
// a folder.
class DirDialog : public ModelDialog {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 4032;
    static constexpr int kHeightTwips = 4260;

    DirDialog(tunedeck::frmDir& model, double twipsPerPixelX, double twipsPerPixelY,
              QWidget* owner = nullptr);

    QLabel* pathLabel() const { return path_; }
    QComboBox* driveList() const { return drives_; }
    QListWidget* directoryList() const { return dirs_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void refresh() override;

    tunedeck::frmDir& model_;
    QLabel* path_ = nullptr;
    QComboBox* drives_ = nullptr;
    QListWidget* dirs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
};
