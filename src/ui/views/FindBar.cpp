/*
 * Wraps a line edit so that text changes, Enter and Esc leave as this widget's own signals. Text
 * placed by showText() goes in silently, which keeps the owner from receiving its own text as an
 * edit.
 */
#include "views/FindBar.h"

#include "menus/KeyCodes.h"
#include "views/KeyCodes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), label_(new QLabel(tr("F&ind:"), this)), field_(new QLineEdit(this)) {
    setObjectName("findbar");
    field_->setObjectName("txtFind");
    field_->setClearButtonEnabled(true);
    field_->setPlaceholderText(tr("Name, artist, album or category"));
    label_->setBuddy(field_);
    field_->setAccessibleName(tr("Find songs"));
    field_->setAccessibleDescription(
        tr("Shows the songs whose name, artist, album or category holds every word"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(label_);
    layout->addWidget(field_, 1);
    setFocusProxy(field_);
    // textChanged also covers changes made by code directly on the field; showText() is the way to
    // avoid a signal.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!signalsBlocked())
            emit textEdited(text);
    });
    field_->installEventFilter(this);
}

void FindBar::showText(const QString& text) {
    if (field_->text() == text)
        return;
    // Blocks the bar's signals, not the field's, so the field still updates itself normally.
    const QSignalBlocker quiet(this);
    field_->setText(text);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = legacyKeyCode(key->key());
        // The keypad's Enter carries KeypadModifier, which is masked out; Shift+Enter is not plain
        // and goes on to the field.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((code == tunedeck::kEnter || code == tunedeck::kEscape) && plain) {
            emit keyDown(code);
            // Consumes the key, so the line edit never handles it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
