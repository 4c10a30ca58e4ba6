/*
 * Shows a model's file facts and editable tag on one or two tab pages and passes what the user
 * does back to the model. The constructor builds both pages, fills them once through refresh(),
 * fixes the size and then connects the remaining signals. After that a user's change goes to a
 * handler of the model, and the model's changed notice runs refresh(), which writes the model's
 * values into the controls. Fields are looked up by object name, so the names given in the
 * constructor and those used in refresh() must agree. The refreshing_ flag keeps refresh()'s own
 * writes to the tabs and the genre box from coming back as user input.
 */
#include "dialogs/PropertiesDialog.h"

#include "dialogs/DialogParts.h"
#include "dialogs/frmProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using tunedeck::frmProperties;
using Field = tunedeck::frmProperties::TagField;

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* makeLabel(const char* text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

PropertiesDialog::PropertiesDialog(frmProperties& model, const QIcon& songPicture,
                                   const QIcon& playlistPicture, double twipsPerPixelX, double twipsPerPixelY,
                                   QWidget* owner)
    : ModelDialog(owner), model_(model), songPicture_(songPicture), playlistPicture_(playlistPicture) {
    setObjectName("frmProperties");
    setWindowTitle("Properties");

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("TabStrip1");

    // "General"
    auto* general = new QWidget;
    general->setObjectName("panelGeneral");
    picture_ = new QLabel(general);
    picture_->setObjectName("Image1");
    picture_->setAccessibleName(tr("File type picture"));
    heading_ = new QLabel(general);
    heading_->setObjectName("lblfilename");
    // A file name with angle brackets in it must show as it is, not be taken for rich text.
    heading_->setTextFormat(Qt::PlainText);
    heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    auto* top = new QHBoxLayout;
    top->addWidget(picture_);
    top->addWidget(heading_, 1);

    // One grid for both groups, so their values line up; etched lines between the groups.
    auto* details = new QGridLayout;
    // The next free row, shared by the grids in turn. addDetail() captures it by reference and
    // moves it on, so it must go back to 0 before another grid is filled. In the first grid the
    // lines take rows 0 and 4, the file's fields 1 to 3 and the song's 5 to 7.
    int row = 0;
    auto addDetail = [&](QGridLayout* grid, const char* text, const char* labelName, const char* fieldName,
                         QWidget* parent) {
        // A label is its field's buddy: a screen reader reads the field by it.
        QLabel* label = makeLabel(text, labelName, parent);
        QLineEdit* field = DialogParts::readOnlyField(parent, fieldName);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    details->addWidget(DialogParts::etchedLine(general), row++, 0, 1, 2);
    addDetail(details, "Type:", "lblType", "txtType", general);
    addDetail(details, "Location:", "lblPath", "txtPath", general);
    addDetail(details, "Size:", "lblSize", "txtSize", general);
    details->addWidget(DialogParts::etchedLine(general), row++, 0, 1, 2);
    addDetail(details, "Artist:", "lblArtist", "txtArtist", general);
    addDetail(details, "Album:", "lblAlbum", "txtAlbum", general);
    addDetail(details, "Category:", "lblCategory", "txtCategory", general);
    details->setColumnStretch(1, 1);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(top);
    generalLayout->addLayout(details);
    generalLayout->addStretch();

    // "Mpeg 3"
    auto* mpeg = new QWidget;
    mpeg->setObjectName("panelMpeg");
    auto* facts = new QGridLayout;
    row = 0;
    addDetail(facts, "Bitrate:", "lblBitrate", "txtBitrate", mpeg);
    addDetail(facts, "True Length:", "lblLength", "txtLength", mpeg);
    facts->setColumnStretch(1, 1);
    auto* tagHeading = makeLabel("Tag Information", "lblTagInformation", mpeg);
    tagHeading->setFont(bold);
    check1_ = new QCheckBox("Include Tag in File", mpeg);
    check1_->setObjectName("Check1");
    auto* tagGrid = new QGridLayout;
    row = 0;
    struct TagLine {
        const char* label;
        const char* labelName;
        const char* fieldName;
        Field field;
        int limit;
    };
    // Names and connects an edit made by the caller and returns its label, leaving both for the
    // caller to place, since Year and Track don't follow the one-row pattern. It listens to
    // textEdited, which setText() doesn't emit, so refresh() can write these fields without
    // telling the model.
    auto tagEdit = [&](const TagLine& line, QValidator* validator, QLineEdit* edit) {
        edit->setObjectName(line.fieldName);
        edit->setValidator(validator);
        QLabel* label = makeLabel(line.label, line.labelName, mpeg);
        label->setBuddy(edit);
        // Copied because line refers to a temporary that is gone when the signal fires.
        const Field field = line.field;
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { model_.tagField_Change(field, text.toStdString()); });
        return label;
    };
    for (const TagLine& line : {TagLine{"Name:", "lblName2", "txtName2", Field::Name, 30},
                                TagLine{"Artist:", "lblArtist2", "txtArtist2", Field::Artist, 30},
                                TagLine{"Album:", "lblAlbum2", "txtAlbum2", Field::Album, 30},
                                TagLine{"Comments:", "lblComments2", "txtComments2", Field::Comments, 30}}) {
        auto* edit = new QLineEdit(mpeg);
        // A validator and not setMaxLength(), which would cut a longer text coming from the model:
        // a 40-character name stays whole here.
        tagGrid->addWidget(tagEdit(line, new TypingLimit(edit, line.limit), edit), row, 0);
        tagGrid->addWidget(edit, row, 1);
        ++row;
    }
    // Year and Track share a line: both are short, and the dialog keeps its size.
    auto* year = new QLineEdit(mpeg);
    tagGrid->addWidget(
        tagEdit(TagLine{"Year:", "lblYear2", "txtYear2", Field::Year, 4}, new TypingLimit(year, 4), year),
        row, 0);
    auto* track = new QLineEdit(mpeg);
    // Accepts an empty field or up to three digits: 7, 007 and 999 can be typed, a letter can't.
    QLabel* trackLabel =
        tagEdit(TagLine{"Track:", "lblTrack2", "txtTrack2", Field::Track, 3},
                new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), track), track);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(year, 1);
    yearRow->addSpacing(12);
    yearRow->addWidget(trackLabel);
    yearRow->addWidget(track, 1);
    tagGrid->addLayout(yearRow, row, 1);
    ++row;
    genre_ = new QComboBox(mpeg);
    genre_->setObjectName("comboGenre");
    genre_->setEditable(true);
    // Typed text must not join the list: comboGenre_Click() gets an item's index, which has to
    // stay a position in the model's genreList.
    genre_->setInsertPolicy(QComboBox::NoInsert);
    genre_->setMaxVisibleItems(12);
    for (const std::string& name : model_.genreList)
        genre_->addItem(qt(name));
    QLabel* genreLabel = makeLabel("Genre:", "lblGenre", mpeg);
    genreLabel->setBuddy(genre_);
    tagGrid->addWidget(genreLabel, row, 0);
    tagGrid->addWidget(genre_, row, 1);
    tagGrid->setColumnStretch(1, 1);
    import_ = new QPushButton("Import from File Information", mpeg);
    import_->setObjectName("Command3");
    auto* importRow = new QHBoxLayout;
    importRow->addStretch();
    importRow->addWidget(import_);
    auto* mpegLayout = new QVBoxLayout(mpeg);
    mpegLayout->addLayout(facts);
    mpegLayout->addWidget(tagHeading);
    mpegLayout->addWidget(check1_);
    mpegLayout->addLayout(tagGrid);
    mpegLayout->addLayout(importRow);
    mpegLayout->addStretch();

    // The first tab gets the general page and the next one the tag page. Both were made without a
    // parent; addTab() gives the page to the tab widget.
    for (std::size_t i = 0; i < model_.tabs.size(); ++i)
        tabs_->addTab(i == 0 ? general : mpeg, qt(model_.tabs[i]));
    if (model_.tabs.size() < 2) {
        // A playlist has no "Mpeg 3" tab; its panel stays owned by the dialog, out of sight.
        mpeg->setParent(this);
        // Needed besides the new parent: a child that isn't hidden explicitly comes up when the
        // dialog is shown.
        mpeg->hide();
    }

    QHBoxLayout* buttons = DialogParts::okCancelRow(this, ok_, cancel_);
    // Enter presses no button here: the tag fields take it as typing.
    for (QPushButton* b : {ok_, cancel_, import_}) {
        // Push buttons in a dialog are autoDefault unless told otherwise, and the dialog would
        // pick one of them for Enter even if none were set as default. So both properties are
        // cleared.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    // Comes after every control exists, as refresh() uses them, and before makeFixed(), which
    // measures what the filled layout needs. The tab and genre signals aren't connected yet, so
    // this first fill reaches no handler of the model.
    refresh();
    DialogParts::makeFixed(this, kWidthTwips, kHeightTwips, twipsPerPixelX, twipsPerPixelY);

    // currentChanged also fires when refresh() selects the model's tab, so the flag tells that
    // apart from a click. The check box's clicked and the genre box's activated come from the user
    // alone and need no such test.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!refreshing_)
            model_.TabStrip1_Click(index);
    });
    connect(check1_, &QCheckBox::clicked, this, [this](bool ticked) { model_.Check1_Click(ticked); });
    connect(genre_, &QComboBox::activated, this, [this](int index) { model_.comboGenre_Click(index); });
    // Every change of the box's text counts, the completion it offers while typing included, so the genre
    // written is the one the box shows.
    connect(genre_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Setting the index or the text in refresh() fires this signal too. When the user picks
        // another genre from the list, its text changes first, so comboGenre_Change() runs before
        // comboGenre_Click().
        if (!refreshing_)
            model_.comboGenre_Change(text.toStdString());
    });
    connect(import_, &QPushButton::clicked, this, [this] { model_.Command3_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { model_.cmdOK_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cmdCancel_Click(); });
    // Esc and the close box get the same handler as the Cancel button, so the model sees one kind
    // of cancel.
    bindModel(model_.changed, model_.closeRequested, [this] { model_.cmdCancel_Click(); });
}

// Searches the whole tree below the dialog, so it doesn't matter which page holds the field. Gives
// null when no line edit has the name.
QLineEdit* PropertiesDialog::field(const char* name) const {
    return findChild<QLineEdit*>(name);
}

QLabel* PropertiesDialog::label(const char* name) const {
    return findChild<QLabel*>(name);
}

void PropertiesDialog::refresh() {
    refreshing_ = true;
    const QIcon& icon = model_.Image1 == frmProperties::Picture::Playlist ? playlistPicture_ : songPicture_;
    setWindowIcon(icon);
    picture_->setPixmap(icon.pixmap(32, 32));
    heading_->setText(qt(model_.lblfilename));

    auto set = [this](const char* name, const std::string& text) {
        // A field that already shows the model's text is left alone. While the user types, the
        // model holds the same text, and writing it again would throw the cursor to the start
        // after a key.
        if (QLineEdit* edit = field(name); edit && edit->text() != qt(text)) {
            edit->setText(qt(text));
            // Shows a long text from its beginning; setText() leaves the cursor at the end, which
            // would scroll a long path to its last part.
            edit->setCursorPosition(0);
            if (edit->isReadOnly())
                edit->setToolTip(edit->text());
        }
    };
    set("txtType", model_.txtType);
    set("txtPath", model_.txtPath);
    set("txtSize", model_.txtSize);
    set("txtArtist", model_.txtArtist);
    set("txtAlbum", model_.txtAlbum);
    set("txtCategory", model_.txtCategory);
    // Just the labels are hidden; their value fields stay visible. The result of label() is used
    // unchecked, so a name added here must belong to a label the constructor makes.
    for (const char* name : {"lblArtist", "lblAlbum", "lblCategory"})
        label(name)->setVisible(model_.detailLabelsVisible);

    // With a single tab the tag page is hidden, and its controls are left as they were built.
    if (model_.tabs.size() > 1) {
        set("txtBitrate", model_.txtBitrate);
        set("txtLength", model_.txtLength);
        check1_->setChecked(model_.Check1);
        set("txtName2", model_.txtName2);
        set("txtArtist2", model_.txtArtist2);
        set("txtAlbum2", model_.txtAlbum2);
        set("txtComments2", model_.txtComments2);
        set("txtYear2", model_.txtYear2);
        set("txtTrack2", model_.txtTrack2);
        // The index goes first because setting it puts that item's own text in the box. In the
        // other order a genre that isn't in the list would be overwritten.
        genre_->setCurrentIndex(model_.comboGenreIndex);
        if (genre_->currentText() != qt(model_.comboGenreText))
            genre_->setEditText(qt(model_.comboGenreText));
        // The Check1 box isn't among the controls switched here, so it can still be ticked while
        // the tag fields are disabled.
        for (const char* name :
             {"txtName2", "txtArtist2", "txtAlbum2", "txtComments2", "txtYear2", "txtTrack2"})
            field(name)->setEnabled(model_.tagFieldsEnabled);
        genre_->setEnabled(model_.tagFieldsEnabled);
        import_->setEnabled(model_.tagFieldsEnabled);
    }
    tabs_->setCurrentIndex(model_.selectedTab);
    // Cleared after the last write to a control. A return added above this line would leave the
    // flag set, and tab clicks and typed genres would no longer reach the model.
    refreshing_ = false;
}
