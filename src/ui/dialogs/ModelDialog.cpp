/*
 * Ties a dialog's life to its model: the stored connections repaint or close it, and a user's
 * cancel goes to the model, whose close request then ends the dialog.
 */
#include "dialogs/ModelDialog.h"

#include "dialogs/DialogParts.h"

ModelDialog::ModelDialog(QWidget* owner) : QDialog(owner) {}

void ModelDialog::bindModel(tunedeck::Signal<>& changed, tunedeck::Signal<>& closeRequested,
                            std::function<void()> cancel) {
    cancel_ = std::move(cancel);
    listening_.push_back(changed.connect([this] { refresh(); }));
    listening_.push_back(closeRequested.connect([this] {
        closing_ = true;
        done(QDialog::Accepted);
    }));
}

void ModelDialog::listen(tunedeck::Signal<>& signal, std::function<void()> slot) {
    listening_.push_back(signal.connect(std::move(slot)));
}

// During a close the model asked for, closing_ is set and the base class handles the call, so
// Cancel does not run again.
void ModelDialog::reject() {
    if (!closing_ && cancel_) {
        cancel_();
        return;
    }
    QDialog::reject();
}

void ModelDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DialogParts::centreOnOwner(this);
}
