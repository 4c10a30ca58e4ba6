#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <string>

// The editor of a row's name. Its end goes to the list's after-edit handler instead of into the model:
// the handler renames the file and the row, or refuses, and the row shows whatever the core then holds.
class SongNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using AfterEdit = std::function<void(bool& cancel, std::string& newString)>;

    SongNameDelegate(AfterEdit afterEdit, QObject* parent);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    AfterEdit afterEdit_;
};
