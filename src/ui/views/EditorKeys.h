#pragma once

#include <QEvent>
#include <QKeyEvent>

// True for the key press of Enter or Return: the one that ends an in-place edit, and that the view under the
// editor would otherwise take as Play.
inline bool isEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
