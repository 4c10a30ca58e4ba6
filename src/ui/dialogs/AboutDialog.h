#pragma once

#include <QDialog>

namespace tunedeck {
class frmAbout;
}

class QLabel;
class QLineEdit;
class QPushButton;

// The about box over its core model: fixed size, no minimise or maximise box, centred on its owner.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const tunedeck::frmAbout& model, double twipsPerPixelX, double twipsPerPixelY,
                QWidget* owner = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* noticeLabel() const { return notice_; }
    const QList<QLineEdit*>& contactFields() const { return contacts_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QLabel* notice_ = nullptr;
    QList<QLineEdit*> contacts_;
    QPushButton* ok_ = nullptr;
};
