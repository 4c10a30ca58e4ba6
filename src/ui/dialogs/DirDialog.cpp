/*
 * Shows a folder-choosing model as a path label, a drive list and an indented folder list. User
 * actions go straight to the model's handlers, and the widgets take the outcome from the model
 * when its changed signal runs refresh(). Because refresh() itself moves the list's current row, a
 * flag keeps those moves from going back to the model as clicks. The constructor fills the
 * controls before it connects them, so the first fill calls no handler.
 */
#include "dialogs/DirDialog.h"

#include "dialogs/DialogParts.h"
#include "dialogs/frmDir.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

DirDialog::DirDialog(tunedeck::frmDir& model, double twipsPerPixelX, double twipsPerPixelY, QWidget* owner)
    : ModelDialog(owner), model_(model) {
    setObjectName("frmDir");
    setWindowTitle("Choose a Directory");
    if (owner)
        setWindowIcon(owner->windowIcon());

    auto* heading = new QLabel("Directory:", this);
    path_ = new QLabel(this);
    path_->setObjectName("lblPath");
    path_->setTextFormat(Qt::PlainText);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen a fixed dialog.
    path_->setMinimumWidth(1);
    // The ignored policy drops the text's own width from the layout's reckoning, so the label
    // takes whatever width the column has.
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    drives_ = new QComboBox(this);
    drives_->setObjectName("Drive1");
    dirs_ = new QListWidget(this);
    dirs_->setObjectName("Dir1");
    dirs_->setUniformItemSizes(true);
    // The heading labels the folder list; a list view takes no name from its label, so it has its own.
    heading->setBuddy(dirs_);
    dirs_->setAccessibleName(tr("Directories"));
    path_->setAccessibleName(tr("Chosen directory"));
    drives_->setAccessibleName(tr("Drive"));

    QHBoxLayout* buttons = DialogParts::okCancelRow(this, ok_, cancel_);
    ok_->setDefault(true);
    // An auto-default button takes over as default when it gets the focus; with that off, OK stays
    // the default throughout.
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(path_);
    layout->addWidget(drives_);
    layout->addWidget(dirs_, 1);
    layout->addLayout(buttons);

    refresh();
    DialogParts::makeFixed(this, kWidthTwips, kHeightTwips, twipsPerPixelX, twipsPerPixelY);

    // Only a user's choice emits activated, so refilling the drives in refresh() needs no guard
    // here.
    connect(drives_, &QComboBox::activated, this, [this](int index) { model_.Drive1_Change(index); });
    // Follows the mouse and the arrow keys alike. Row -1 means no current row, as after the list
    // is cleared, and names no entry.
    connect(dirs_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_ && row >= 0)
            model_.Dir1_Click(row);
    });
    // The row is worked out before the model is called: a changed signal from there can rebuild
    // the list and delete the item.
    connect(dirs_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { model_.Dir1_DblClick(dirs_->row(item)); });
    connect(ok_, &QPushButton::clicked, this, [this] { model_.cmdOK_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cmdCancel_Click(); });
    bindModel(model_.changed, model_.closeRequested, [this] { model_.cmdCancel_Click(); });
}

// Copies the whole model into the widgets. The flag is up from the first line to the last, since
// both clearing the list and setting its row emit currentRowChanged.
void DirDialog::refresh() {
    refreshing_ = true;
    path_->setText(QString::fromStdString(model_.lblPath));
    path_->setToolTip(path_->text());

    drives_->clear();
    for (const std::string& drive : model_.drives)
        drives_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), QString::fromStdString(drive));
    drives_->setCurrentIndex(model_.driveIndex);

    // Rebuilt only when the folder changes, so a click's highlight and the scroll position stay.
    const QString opened = QString::fromStdString(model_.path);
    // The list keeps the path it was last filled for in a property of its own; a different path or
    // a different number of entries rebuilds it.
    if (dirs_->property("path").toString() != opened ||
        dirs_->count() != static_cast<int>(model_.entries.size())) {
        dirs_->clear();
        const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
        for (const tunedeck::DirEntry& entry : model_.entries) {
            // Two spaces for each level draw the tree: an entry at depth 3 starts after six. The
            // name carries this padding, so the plain path goes into the tooltip.
            auto* item =
                new QListWidgetItem(entry.open ? open : closed, QString(entry.depth * 2, QChar(' ')) +
                                                                    QString::fromStdString(entry.name));
            item->setToolTip(QString::fromStdString(entry.path));
            dirs_->addItem(item);
        }
        dirs_->setProperty("path", opened);
    }
    // Set even when the rows were kept, because the model may have moved its selection within the
    // same folder.
    dirs_->setCurrentRow(model_.listIndex);
    if (QListWidgetItem* current = dirs_->currentItem())
        dirs_->scrollToItem(current);
    refreshing_ = false;
}
