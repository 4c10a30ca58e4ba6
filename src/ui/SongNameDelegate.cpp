/*
 * Passes a finished in-place edit to the callback given at construction instead of writing it into
 * the model.
 */
#include "SongNameDelegate.h"

#include <QLineEdit>

SongNameDelegate::SongNameDelegate(AfterEdit afterEdit, QObject* parent)
    : QStyledItemDelegate(parent), afterEdit_(std::move(afterEdit)) {}

void SongNameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !afterEdit_)
        return;
    std::string newString = line->text().toStdString();
    // An edit that changes nothing renames nothing and asks nothing.
    if (newString == model->data(index, Qt::EditRole).toString().toStdString())
        return;
    bool cancel = false;
    // The base class is not called and nothing is stored here: changing the data is left to the
    // callback.
    afterEdit_(cancel, newString);
}
