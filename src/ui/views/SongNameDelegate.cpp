#include "views/SongNameDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>

SongNameDelegate::SongNameDelegate(AfterEdit afterEdit, QObject* parent)
    : QStyledItemDelegate(parent), afterEdit_(std::move(afterEdit)) {}

void SongNameDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                    const QModelIndex& /*index*/) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !afterEdit_)
        return;
    // The core tells an unchanged edit from a rename: only it holds the name's own bytes.
    std::string newString = line->text().toStdString();
    bool cancel = false;
    afterEdit_(cancel, newString);
}

bool SongNameDelegate::eventFilter(QObject* object, QEvent* event) {
    const bool handled = QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The Enter that ends the edit must stop at the editor: in the list, Enter plays.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return handled;
}
