/*
 * Supplies the controls, sizing and placement that several dialogs have in common, and a validator
 * that limits typing. A dialog adds the button row to its layout, finishes that layout, then has
 * its size fixed; centring uses the resulting size, so it belongs after that. The functions keep
 * no state, while the validator remembers the length of its field's text between checks.
 */
#include "dialogs/DialogParts.h"

#include "desktop/FontScale.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace DialogParts {

QLineEdit* readOnlyField(QWidget* parent, const QString& objectName) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    field->setFrame(false);
    // No box of its own: the field shows the colour of whatever panel it stands on.
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    return field;
}

QFrame* etchedLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The buttons belong to the dialog at once, but the row has no parent until the caller adds it to
// a layout.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton("OK", dialog);
    ok->setObjectName("cmdOK");
    cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("cmdCancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void makeFixed(QDialog* dialog, int widthTwips, int heightTwips, double twipsPerPixelX,
               double twipsPerPixelY) {
    // Changing the flags hides a widget that is already showing, so this belongs before the first
    // show.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Polishing applies the style's font first; otherwise the scale below could be taken from a
    // font the dialog will not use.
    dialog->ensurePolished();
    const FontScale scale = FontScale::of(dialog->font(), twipsPerPixelX, twipsPerPixelY);
    // At scale 1 and 15 twips per pixel, 4032 twips make 268.8, rounded to 269 pixels.
    int width = static_cast<int>(std::lround(widthTwips * scale.x / twipsPerPixelX));
    int height = static_cast<int>(std::lround(heightTwips * scale.y / twipsPerPixelY));
    // Whatever the font, every label and button keeps its whole text: the layout's least size wins.
    if (QLayout* layout = dialog->layout()) {
        // Brings the layout up to date, so the least size reflects the controls as they now are.
        layout->activate();
        const QSize least = layout->totalMinimumSize();
        width = std::max(width, least.width());
        // Wrapped text needs more height in a narrower box, so the height is asked for only once
        // the width is final.
        height = std::max(height,
                          layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : least.height());
    }
    dialog->setFixedSize(width, height);
}

void centreOnOwner(QDialog* dialog) {
    if (QWidget* owner = dialog->parentWidget(); owner && owner->isVisible())
        dialog->move(owner->frameGeometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

} // namespace DialogParts

TypingLimit::TypingLimit(QLineEdit* edit, int limit)
    : QValidator(edit), limit_(limit), length_(static_cast<int>(edit->text().size())) {
    // The line edit holds the changed text already while it asks, so the length before comes from here.
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { length_ = static_cast<int>(text.size()); });
}

// Refuses a text only when it is both over the limit and longer than before. With a limit of 10
// and 15 characters in the field, 14 or another 15 pass and 16 is refused.
QValidator::State TypingLimit::validate(QString& input, int&) const {
    if (input.size() > limit_ && input.size() > length_)
        return Invalid;
    return Acceptable;
}
