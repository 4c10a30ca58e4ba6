#pragma once

#include "dialogs/ModelDialog.h"

#include <string>
#include <vector>

namespace tunedeck {
class frmDir;
}

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The directory chooser over its core model: an editable path box, a drive list and a directory list
// whose double click, Enter or Right opens a folder. Enter in the box opens a typed path; Ctrl+Enter, or
// Enter on the box once it shows the opened folder, is OK.
class DirDialog : public ModelDialog {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 4032;
    static constexpr int kHeightTwips = 4260;

    DirDialog(tunedeck::frmDir& model, double twipsPerPixelX, double twipsPerPixelY,
              QWidget* owner = nullptr);

    QLineEdit* pathField() const { return path_; }
    QComboBox* driveList() const { return drives_; }
    QListWidget* directoryList() const { return dirs_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    tunedeck::frmDir& model_;
    QLineEdit* path_ = nullptr;
    QComboBox* drives_ = nullptr;
    QListWidget* dirs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
};
