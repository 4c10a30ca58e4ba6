#include "dialogs/DirDialog.h"

#include "dialogs/DialogParts.h"
#include "dialogs/frmDir.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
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
    path_ = new QLineEdit(this);
    path_->setObjectName("lblPath");
    // A long path must not widen a fixed dialog.
    path_->setMinimumWidth(1);
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    drives_ = new QComboBox(this);
    drives_->setObjectName("Drive1");
    dirs_ = new QListWidget(this);
    dirs_->setObjectName("Dir1");
    dirs_->setUniformItemSizes(true);
    // The heading names the path box, which a screen reader then reads as its value; the lists have no
    // label of their own.
    heading->setBuddy(path_);
    dirs_->setAccessibleName(tr("Directories"));
    drives_->setAccessibleName(tr("Drive"));
    dirs_->installEventFilter(this);
    path_->installEventFilter(this);

    QHBoxLayout* buttons = DialogParts::okCancelRow(this, ok_, cancel_);
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(path_);
    layout->addWidget(drives_);
    layout->addWidget(dirs_, 1);
    layout->addLayout(buttons);

    refresh();
    DialogParts::makeFixed(this, kWidthTwips, kHeightTwips, twipsPerPixelX, twipsPerPixelY);

    connect(drives_, &QComboBox::activated, this, [this](int index) { model_.Drive1_Change(index); });
    connect(dirs_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_ && row >= 0)
            model_.Dir1_Click(row);
    });
    connect(dirs_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { model_.Dir1_DblClick(dirs_->row(item)); });
    connect(path_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.lblPath_Change(text.toStdString()); });
    // Ctrl+L takes the keyboard to the path box, as a file manager's location bar.
    auto* toPath = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(toPath, &QShortcut::activated, this, [this] {
        path_->setFocus(Qt::ShortcutFocusReason);
        path_->selectAll();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { model_.cmdOK_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cmdCancel_Click(); });
    bindModel(model_.changed, model_.closeRequested, [this] { model_.cmdCancel_Click(); });
}

void DirDialog::refresh() {
    refreshing_ = true;
    // Set only when it differs, so typing keeps its cursor.
    const QString shown = QString::fromStdString(model_.lblPath);
    if (path_->text() != shown)
        path_->setText(shown);
    path_->setToolTip(shown);

    drives_->clear();
    for (const std::string& drive : model_.drives)
        drives_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), QString::fromStdString(drive));
    drives_->setCurrentIndex(model_.driveIndex);

    // Rebuilt only when the folder changes, so a click's highlight and the scroll position stay.
    const QString opened = QString::fromStdString(model_.path);
    if (dirs_->property("path").toString() != opened ||
        dirs_->count() != static_cast<int>(model_.entries.size())) {
        dirs_->clear();
        const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
        for (const tunedeck::DirEntry& entry : model_.entries) {
            auto* item =
                new QListWidgetItem(entry.open ? open : closed, QString(entry.depth * 2, QChar(' ')) +
                                                                    QString::fromStdString(entry.name));
            item->setToolTip(QString::fromStdString(entry.path));
            dirs_->addItem(item);
        }
        dirs_->setProperty("path", opened);
    }
    dirs_->setCurrentRow(model_.listIndex);
    if (QListWidgetItem* current = dirs_->currentItem())
        dirs_->scrollToItem(current);
    refreshing_ = false;
}

bool DirDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return ModelDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Enter is OK from the list and the box, where Enter opens folders.
    if (enter && mods == Qt::ControlModifier) {
        ok_->click();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    if (watched == dirs_) {
        if (enter || key->key() == Qt::Key_Right) {
            model_.Dir1_Open();
            return true;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Backspace) {
            model_.Dir1_Up();
            return true;
        }
    } else if (watched == path_ && enter && path_->text() != QString::fromStdString(model_.path) &&
               path_->text() != QString::fromStdString(model_.Directory)) {
        // A typed path opens first; Enter on the opened folder, or on a start folder not made yet, is the
        // default button's.
        model_.lblPath_Enter();
        return true;
    }
    return false;
}

void DirDialog::showEvent(QShowEvent* event) {
    ModelDialog::showEvent(event);
    // The keyboard starts in the folder list, as the mouse does.
    dirs_->setFocus(Qt::OtherFocusReason);
}
