#pragma once

#include "models/Signal.h"

#include <QDialog>

#include <functional>

// A dialog over a core dialog model: it mirrors the model on each `changed`, closes when the model asks,
// sends Esc and the close box to the model's Cancel, and opens centred on its owner.
class ModelDialog : public QDialog {
public:
    // Esc and the close box cancel through the model; a close the model asked for is already done.
    void reject() override;

protected:
    explicit ModelDialog(QWidget* owner);
    void bindModel(tunedeck::Signal<>& changed, tunedeck::Signal<>& closeRequested,
                   std::function<void()> cancel);
    void showEvent(QShowEvent* event) override;
    // Sets every control from the model.
    virtual void refresh() = 0;

private:
    std::function<void()> cancel_;
    bool closing_ = false;
};
