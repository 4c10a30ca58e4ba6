/*
 * Overrides a label's size hints so that a layout may shrink its width to nothing.
 */
#include "views/StatusPanel.h"

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
}

void StatusPanel::setWantedWidth(int pixels) {
    if (wanted_ == pixels)
        return;
    wanted_ = pixels;
    // Layouts keep using the old hint until told that it changed.
    updateGeometry();
}

QSize StatusPanel::sizeHint() const {
    QSize hint = QLabel::sizeHint();
    if (wanted_ > 0)
        hint.setWidth(wanted_);
    return hint;
}

QSize StatusPanel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}
