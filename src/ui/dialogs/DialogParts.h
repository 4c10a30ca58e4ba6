#pragma once

#include <QValidator>

class QDialog;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces the program's dialogs share.
namespace DialogParts {

// A borderless, read-only field in the dialog's own colour: text to select and copy, not to edit.
QLineEdit* readOnlyField(QWidget* parent, const QString& objectName);

QFrame* etchedLine(QWidget* parent);

// The window flags of a fixed dialog without minimise or maximise box, and its fixed size: the twips at
// the design font, grown with the dialog's font, and never less than its layout needs. Called once the
// dialog's layout is complete.
void makeFixed(QDialog* dialog, int widthTwips, int heightTwips, double twipsPerPixelX,
               double twipsPerPixelY);

// Makes the dialog's OK and Cancel buttons (cmdOK, cmdCancel) and returns the row that holds them at its
// right; which button Enter presses is the dialog's to set.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// Places the dialog over the centre of its owner (or leaves it where the window system put it).
void centreOnOwner(QDialog* dialog);

} // namespace DialogParts

// Binds what the user types to a length, as a text box's typing limit does: a longer text put in by the
// program stays whole, and the user may still shorten it.
class TypingLimit : public QValidator {
    Q_OBJECT
public:
    TypingLimit(QLineEdit* edit, int limit);
    State validate(QString& input, int& pos) const override;

private:
    int limit_;
    int length_ = 0; // of the text as it stands, before the change being checked
};
