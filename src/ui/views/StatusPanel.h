#pragma once

#include <QLabel>

// A status bar panel: as wide as it is told while there is room, clipped rather than widening the window
// when there is not.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // 0: as wide as the text.
    void setWantedWidth(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int wanted_ = 0;
};
