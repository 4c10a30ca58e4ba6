/*
 * Builds a fixed-size box from a model that is read once, in the constructor: icon, title and
 * notice on top, then the contact lines, then OK. No reference to the model is kept, so later
 * changes to it do not show. The constructor fills the layout before the shared sizing step
 * measures it, and each show then moves the finished box over its owner.
 */
#include "dialogs/AboutDialog.h"

#include "dialogs/DialogParts.h"
#include "dialogs/frmAbout.h"
#include "views/Icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(const tunedeck::frmAbout& model, double twipsPerPixelX, double twipsPerPixelY,
                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmAbout");
    setWindowTitle(QString::fromStdString(model.caption));
    // Without an owner, or with one that has no icon set, the program's own icon serves both the
    // title bar and the picture.
    const QIcon icon = owner && !owner->windowIcon().isNull() ? owner->windowIcon() : Icons::program();
    setWindowIcon(icon);

    auto* picture = new QLabel(this);
    picture->setObjectName("picIcon");
    picture->setPixmap(icon.pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    title_ = new QLabel(QString::fromStdString(model.lblTitle), this);
    title_->setObjectName("lblTitle");
    QFont big = title_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title_->setFont(big);
    notice_ = new QLabel(QString::fromStdString(model.lblDisclaimer), this);
    notice_->setObjectName("lblDisclaimer");
    notice_->setWordWrap(true);
    // Plain text keeps characters such as < and & in the model's strings as they are; left to
    // detect the format, a label could take them for markup.
    for (QLabel* label : {title_, notice_})
        label->setTextFormat(Qt::PlainText);

    auto* heading = new QVBoxLayout;
    heading->addWidget(title_);
    heading->addWidget(notice_);
    heading->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(8);
    top->addLayout(heading, 1);

    auto* contact = new QVBoxLayout;
    contact->setSpacing(0);
    int n = 0;
    for (const std::string& line : model.contactLines) {
        auto* field = new QLineEdit(QString::fromStdString(line), this);
        field->setObjectName(QStringLiteral("txtContact%1").arg(n));
        field->setReadOnly(true);
        field->setFrame(false);
        // Drawn in the box's own colour: text to read and copy, not to edit.
        QPalette p = field->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        field->setPalette(p);
        // With the cursor at the start, a line too long for its field shows its beginning rather
        // than its end.
        field->setCursorPosition(0);
        contacts_.push_back(field);
        contact->addWidget(field);
        // The first line names the maker; the line under it sets off the details.
        if (n++ == 0 && model.contactLines.size() > 1)
            contact->addWidget(DialogParts::etchedLine(this));
    }

    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName("cmdOK");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(DialogParts::etchedLine(this));
    layout->addLayout(contact);
    layout->addLayout(buttons);
    // Comes last because the size is measured from the complete layout, wrapped notice and contact
    // lines included.
    DialogParts::makeFixed(this, tunedeck::frmAbout::kWidth, tunedeck::frmAbout::kHeight, twipsPerPixelX,
                           twipsPerPixelY);
}

// Centres the outer frame, title bar included, on the owner's frame; move() also takes the frame's
// corner, so the two agree. Without an owner the box stays where it was placed.
void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}
