#pragma once

#include "models/Signal.h"

#include <QDialog>

#include <functional>
#include <vector>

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
    // Runs the slot on each notice of the model while this dialog lives.
    void listen(tunedeck::Signal<>& signal, std::function<void()> slot);
    void showEvent(QShowEvent* event) override;
    // Sets every control from the model.
    virtual void refresh() = 0;

private:
    std::function<void()> cancel_;
    std::vector<tunedeck::Connection> listening_;
    bool closing_ = false;
};
