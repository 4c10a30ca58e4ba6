/*
 * Forwards mouse presses, moves and releases as signals, rounding positions to whole pixels; by
 * default Qt sends moves only while a button is held, so a drag arrives as down, moves, up.
 */
#include "views/SplitterBar.h"

#include <QMouseEvent>

SplitterBar::SplitterBar(Qt::CursorShape shape, QWidget* parent) : QWidget(parent) {
    setCursor(shape);
    // Nothing is painted: the bar is only a place to grab.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event->position().toPoint());
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMove(event->position().toPoint());
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(event->position().toPoint());
}
