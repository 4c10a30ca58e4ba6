#include "views/PlaylistRenameDelegate.h"
#include "views/EditorKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include <exception>

PlaylistRenameDelegate::PlaylistRenameDelegate(tunedeck::Form1& form, QObject* parent)
    : QStyledItemDelegate(parent), form_(form) {}

QWidget* PlaylistRenameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    bool cancel = false;
    form_.playlistview_BeforeLabelEdit(cancel);
    if (cancel)
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void PlaylistRenameDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr)
        return;
    bool cancel = false;
    try {
        form_.playlistview_AfterLabelEdit(cancel, line->text().toStdString());
    } catch (const std::exception& e) {
        // Never let a failure cross Qt's event handling.
        form_.message(e.what(), tunedeck::MsgButtons::Ok, tunedeck::MsgIcon::Exclamation);
    }
}

bool PlaylistRenameDelegate::eventFilter(QObject* object, QEvent* event) {
    const bool handled = QStyledItemDelegate::eventFilter(object, event);
    // The Enter that ends the edit stops at the editor: in the tree, Enter plays the node, whose file the
    // rename is about to move.
    return isEnterPress(event) || handled;
}

void PlaylistRenameDelegate::install(QAbstractItemView* tree, tunedeck::Form1& form) {
    tree->setItemDelegate(new PlaylistRenameDelegate(form, tree));
    tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}
