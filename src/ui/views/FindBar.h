#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The find bar over songview: a labelled field whose edits, Enter and Esc leave as signals for the window
// to hand to the handlers.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* label() const { return label_; }
    // Shows the text the core holds, without it counting as an edit.
    void showText(const QString& text);

signals:
    void textEdited(const QString& text);
    // A key the handlers take (Enter, Esc), in its legacy code.
    void keyDown(int keyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
    QLineEdit* field_;
};
