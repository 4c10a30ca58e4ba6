#pragma once

#include <QWidget>

// An invisible grab bar over a gap between panes: shows its sizing pointer and reports the mouse in
// pixels within the bar.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    SplitterBar(Qt::CursorShape shape, QWidget* parent = nullptr);

signals:
    void mouseDown(QPoint pos);
    void mouseMove(QPoint pos);
    void mouseUp(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
