/*
 * Edits the program's settings through a model that is kept current with each keystroke and each
 * radio change. Nothing is gathered when OK is pressed, because the model holds the values by
 * then. Folder changes run the other way: a button calls the model, and the new path reaches its
 * field when the changed signal runs refresh(). The constructor fills the controls, fixes the
 * size, and only then connects them.
 */
#include "dialogs/OptionsDialog.h"

#include "dialogs/DialogParts.h"
#include "dialogs/frmOptions.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

OptionsDialog::OptionsDialog(tunedeck::frmOptions& model, double twipsPerPixelX, double twipsPerPixelY,
                             QWidget* owner)
    : ModelDialog(owner), model_(model) {
    setObjectName("frmOptions");
    setWindowTitle("Tunedeck Options");
    if (owner)
        setWindowIcon(owner->windowIcon());

    caption_ = new QLineEdit(this);
    caption_->setObjectName("txtCaption");
    bitrate_ = new QLineEdit(this);
    bitrate_->setObjectName("txtBitrate");
    // The folders change only through their choosers.
    musicDir_ = new QLineEdit(this);
    musicDir_->setObjectName("txtMusicDir");
    musicDir_->setReadOnly(true);
    playlistDir_ = new QLineEdit(this);
    playlistDir_->setObjectName("txtPlaylistDir");
    playlistDir_->setReadOnly(true);
    chooseMusic_ = new QPushButton("(choose)", this);
    chooseMusic_->setObjectName("cmdChooseMusic");
    choosePlaylist_ = new QPushButton("(choose)", this);
    choosePlaylist_->setObjectName("cmdChoosePlaylist");

    auto* fields = new QGridLayout;
    int row = 0;
    // Adds one labelled line to the grid and moves on to the next. A field without a button spans
    // columns 1 and 2, so its right edge lines up with the buttons of the other rows.
    auto addRow = [&](const char* label, QLineEdit* field, QPushButton* button) {
        auto* text = new QLabel(label, this);
        text->setBuddy(field);
        fields->addWidget(text, row, 0);
        fields->addWidget(field, row, 1, 1, button ? 1 : 2);
        if (button)
            fields->addWidget(button, row, 2);
        ++row;
    };
    addRow("Window Title:", caption_, nullptr);
    addRow("Default Bitrate:", bitrate_, nullptr);
    addRow("Songs Directory:", musicDir_, chooseMusic_);
    addRow("Playlist Directory:", playlistDir_, choosePlaylist_);
    // Column 1 takes the spare width, leaving the labels and buttons at their own size.
    fields->setColumnStretch(1, 1);

    auto* sourceFrame = new QGroupBox("Use this information first:", this);
    sourceFrame->setObjectName("frameSource");
    // Radio buttons exclude one another within the same parent. Making the group box their parent
    // keeps this pair independent of the filename pair below.
    tagInfo_ = new QRadioButton("ID3 Tag Info (slower)", sourceFrame);
    tagInfo_->setObjectName("optTagInfo");
    folderInfo_ = new QRadioButton("Directory Structure Info", sourceFrame);
    folderInfo_->setObjectName("optDirInfo");
    auto* sourceRow = new QHBoxLayout(sourceFrame);
    sourceRow->setContentsMargins(4, 2, 4, 2);
    sourceRow->addWidget(tagInfo_);
    sourceRow->addWidget(folderInfo_);

    auto* namesFrame = new QGroupBox("Playlist Filenames", this);
    namesFrame->setObjectName("frameFilenames");
    // These two belong to their own box for the same reason; under one shared parent, only one of
    // the four could be checked.
    shortNames_ = new QRadioButton("Short Filenames (16bit)", namesFrame);
    shortNames_->setObjectName("optShortNames");
    longNames_ = new QRadioButton("Long Filenames", namesFrame);
    longNames_->setObjectName("optLongNames");
    auto* namesRow = new QHBoxLayout(namesFrame);
    namesRow->setContentsMargins(4, 2, 4, 2);
    namesRow->addWidget(shortNames_);
    namesRow->addWidget(longNames_);

    QHBoxLayout* buttons = DialogParts::okCancelRow(this, ok_, cancel_);
    ok_->setDefault(true);
    // Without this, a button reached with Tab would become the default and Enter would press it
    // instead of OK.
    for (QPushButton* b : {chooseMusic_, choosePlaylist_, cancel_})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(fields);
    layout->addWidget(sourceFrame);
    layout->addWidget(namesFrame);
    layout->addStretch();
    layout->addLayout(buttons);

    // Fills the fields and radio buttons while nothing is connected yet, so the first values are
    // not written back to the model.
    refresh();
    DialogParts::makeFixed(this, kWidthTwips, kHeightTwips, twipsPerPixelX, twipsPerPixelY);

    // textEdited reports the user's changes only, not setText(), so refresh() causes no write
    // here. Storing each change at once also matters: a refresh after choosing a folder rewrites
    // this field from the model, and a title not yet stored would be lost.
    connect(caption_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.txtCaption = t.toStdString(); });
    connect(bitrate_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.txtBitrate = t.toStdString(); });
    // One button of each pair is enough, since toggled fires for off as well as on: choosing the
    // directory option unchecks this one and stores false.
    connect(tagInfo_, &QRadioButton::toggled, this, [this](bool on) { model_.optTagInfo = on; });
    connect(shortNames_, &QRadioButton::toggled, this, [this](bool on) { model_.optShortNames = on; });
    // The chooser's result is not read here; the path fields are set in refresh() alone.
    connect(chooseMusic_, &QPushButton::clicked, this, [this] { model_.cmdChooseMusic_Click(); });
    connect(choosePlaylist_, &QPushButton::clicked, this, [this] { model_.cmdChoosePlaylist_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { model_.cmdOK_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cmdCancel_Click(); });

    // Esc and the close box take the same path as the Cancel button, so the model sees one kind of
    // cancel.
    bindModel(model_.changed, model_.closeRequested, [this] { model_.cmdCancel_Click(); });
    // OK hides the dialog before a rescan can take a while, then closes it.
    listen(model_.hideRequested, [this] { hide(); });
}

// Overwrites every field from the model, whatever is on screen. Checking a radio button may fire
// the toggled handlers, but they only store the value the model already has: with optTagInfo
// false, folderInfo_ is checked and false is written again.
void OptionsDialog::refresh() {
    caption_->setText(qt(model_.txtCaption));
    bitrate_->setText(qt(model_.txtBitrate));
    musicDir_->setText(qt(model_.txtMusicDir));
    playlistDir_->setText(qt(model_.txtPlaylistDir));
    // A long path does not fit its box: the whole of it shows on hovering.
    musicDir_->setToolTip(musicDir_->text());
    playlistDir_->setToolTip(playlistDir_->text());
    (model_.optTagInfo ? tagInfo_ : folderInfo_)->setChecked(true);
    (model_.optShortNames ? shortNames_ : longNames_)->setChecked(true);
}
