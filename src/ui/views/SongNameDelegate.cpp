#include "views/SongNameDelegate.h"
#include "views/EditorKeys.h"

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
    // The Enter that ends the edit must stop at the editor: in the list, Enter plays.
    return isEnterPress(event) || handled;
}
