#include "dialogs/frmProperties.h"

#include "Form1.h"
#include "catalogue/Catalogue.h"
#include "metadata/Bitrate.h"
#include "metadata/FileBytes.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "metadata/Id3v2Writer.h"
#include "platform/AppError.h"
#include "platform/BusyPointer.h"
#include "platform/ErrorReport.h"
#include "platform/FolderPath.h"
#include "playlists/PlaylistOrder.h"
#include "util/Duration.h"
#include "util/NumberText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <sys/stat.h>

namespace tunedeck {

namespace {

constexpr int kClassicRock = 1;
constexpr int kOther = 12;
// ID3v1's customary value for no genre, used as the fallback number for a song without a tag.
constexpr int kNoGenre = 255;

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWithId3v2(const std::string& file) {
    FileBytes bytes(file);
    return id3v2Size(bytes.at(0, 10)) > 0;
}

long long fileLength(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        throw AppError::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw AppError::fromErrno(EISDIR);
    return static_cast<long long>(st.st_size);
}

} // namespace

std::string sizeDetailsText(long long bytes, const std::string& separator) {
    // Halves round away from zero: 1536 bytes are 1.5 and give "2KB (1,536 bytes)" with a comma as
    // separator. 500 bytes round to 0, which shows as "KB (500 bytes)".
    const auto kilobytes = static_cast<long long>(std::round(static_cast<double>(bytes) / 1024.0));
    return groupDigits(kilobytes, separator) + "KB (" + groupDigits(bytes, separator) + " bytes)";
}

frmProperties::frmProperties(Platform& platform, const Catalogue& catalogue, Subject subject)
    : platform_(platform), catalogue_(catalogue), subject_(subject) {}

void frmProperties::Form_Load() {
    // The normal pointer comes back however the fill ends.
    BusyPointer busy(platform_);
    platform_.doEvents();
    if (subject_.isPlaylist)
        fillPlaylist();
    else
        fillSong();
    platform_.doEvents();
    // Cleared last, so that a change event handled by doEvents during the fill does not count as
    // the user's edit.
    tagChanged = false;
    changed();
}

void frmProperties::fillPlaylist() {
    playlist_ = true;
    const TreeNode* node = subject_.playlist;
    Image1 = Picture::Playlist;
    tabs = {"General"};
    selectedTab = kGeneralTab;
    // The file's own name: "Party.m3u8" and "Mix.M3U" are playlists too.
    const std::string key = node ? node->key() : std::string();
    // "/lists/Party.m3u8" gives "Party.m3u8". A key without a slash is kept whole, since npos + 1
    // wraps to 0.
    lblfilename = node ? key.substr(key.rfind('/') + 1) : std::string(".m3u");
    txtType = "Mpeg Layer 3 Playlist";
    txtPath = folderPath(catalogue_.settings().playlistDir);
    txtSize = std::to_string(subject_.playlistSongs) + " song(s)";
    detailLabelsVisible = false;
}

void frmProperties::fillSong() {
    playlist_ = false;
    list_ = subject_.songs;
    const SongRow* row = list_ ? list_->current() : nullptr;
    if (!row)
        throw AppError(ENOENT, "No song is chosen");
    genreList.assign(catalogue_.genreNames.begin(), catalogue_.genreNames.end());
    selectGenre(kClassicRock);

    const std::string file = catalogue_.songFileName(*row);
    lblfilename = row->fileName();
    txtPath = folderPath(catalogue_.settings().musicFilesDir + row->tag);

    // Taken before anything is read: a change made while the dialog reads is a change since.
    fileRead_ = identityOf(file);
    const long long bytes = fileLength(file);
    txtSize = sizeDetailsText(bytes, platform_.thousandsSeparator());
    txtType = "Mpeg Layer 3 Sound File";

    // Every frame counted, as a decoder plays it: a VBR file without a VBR header has no other length.
    const AudioInfo audio = measureAudio(file, catalogue_.settings().bitRate);
    txtBitrate = std::to_string(audio.bitrate) + "kbps";

    // songview2's first sub-item is the order number, so its columns stand one further right.
    const int shift = subject_.numbered ? 1 : 0;
    txtArtist = row->subItem(1 + shift);
    txtAlbum = row->subItem(2 + shift);
    txtCategory = row->subItem(4 + shift);

    // A default bitrate of 0 leaves no length to show rather than a division by zero.
    txtLength = audio.seconds >= 0 ? durationText(audio.seconds) : std::string();

    TagInfo tag;
    hasId3v1_ = readTag(file, tag);
    Id3v2Tag v2;
    const bool v2Read = readId3v2(file, v2);
    // A tag this cannot read is a tag all the same: players may read it, so an edit is not written
    // beside it into the ID3v1 tag alone (the writer refuses it, and OK says so).
    hasId3v2_ = v2Read || startsWithId3v2(file);
    Check1 = hasId3v1_;
    tagGenre_ = hasId3v1_ ? tag.genre : kNoGenre;
    id3v1Track_ = hasId3v1_ ? tag.track : 0;
    if (v2Read) {
        showId3v2(v2);
    } else if (hasId3v1_) {
        txtName2 = tag.title;
        txtArtist2 = tag.artist;
        txtAlbum2 = tag.album;
        txtComments2 = tag.comment;
        txtYear2 = tag.year;
        txtTrack2 = tag.track > 0 ? std::to_string(tag.track) : std::string();
        // A number beyond the list shows an empty box; OK then writes it back as it was.
        if (tag.genre >= 0 && tag.genre < static_cast<int>(genreList.size()))
            selectGenre(tag.genre);
        else {
            comboGenreIndex = -1;
            comboGenreText.clear();
        }
    }
    tagFieldsEnabled = Check1 || hasId3v2_;
    shown_ = fieldsShown();
    shownGenreText_ = comboGenreText;
    shownTrack_ = txtTrack2;
}

void frmProperties::showId3v2(const Id3v2Tag& v2) {
    txtName2 = v2.title;
    txtArtist2 = v2.artist;
    txtAlbum2 = v2.album;
    txtComments2 = v2.comment;
    txtYear2 = v2.year;
    txtTrack2 = v2.track > 0 ? std::to_string(v2.track) : std::string();
    if (v2.genre >= 0) {
        selectGenre(v2.genre);
    } else if (!v2.genreName.empty()) {
        comboGenreIndex = -1;
        comboGenreText = v2.genreName;
    }
}

void frmProperties::selectGenre(int index) {
    // An index outside the list leaves the previous choice as it was.
    if (index < 0 || index >= static_cast<int>(genreList.size()))
        return;
    comboGenreIndex = index;
    comboGenreText = genreList[static_cast<std::size_t>(index)];
}

int frmProperties::tableGenre() const {
    if (comboGenreIndex >= 0 && comboGenreIndex < static_cast<int>(genreList.size()) &&
        genreList[static_cast<std::size_t>(comboGenreIndex)] == comboGenreText)
        return comboGenreIndex;
    const std::string typed = lower(comboGenreText);
    for (std::size_t i = 0; i < genreList.size(); ++i)
        if (lower(genreList[i]) == typed)
            return static_cast<int>(i);
    return -1;
}

int frmProperties::genreNumber() const {
    const int number = tableGenre();
    return number >= 0 ? number : tagGenre_;
}

int frmProperties::trackNumber() const {
    int number = 0;
    const char* end = txtTrack2.data() + txtTrack2.size();
    if (std::from_chars(txtTrack2.data(), end, number).ptr != end)
        return 0;
    return number;
}

void frmProperties::TabStrip1_Click(int index) {
    if (index >= 0 && index < static_cast<int>(tabs.size()))
        selectedTab = index;
    // Sent for a refused index too, so the front end can return to the tab that is still selected.
    changed();
}

void frmProperties::Check1_Click(bool ticked) {
    Check1 = ticked;
    tagFieldsEnabled = ticked || hasId3v2_;
    tagChanged = true;
    changed();
}

void frmProperties::tagField_Change(TagField field, const std::string& text) {
    switch (field) {
    case TagField::Name:
        txtName2 = text;
        break;
    case TagField::Artist:
        txtArtist2 = text;
        break;
    case TagField::Album:
        txtAlbum2 = text;
        break;
    case TagField::Comments:
        txtComments2 = text;
        break;
    case TagField::Year:
        txtYear2 = text;
        break;
    case TagField::Track:
        txtTrack2 = text;
        break;
    }
    tagChanged = true;
}

void frmProperties::comboGenre_Change(const std::string& text) {
    comboGenreText = text;
    // Dropping the index makes genreNumber judge the typed text alone.
    comboGenreIndex = -1;
    tagChanged = true;
}

void frmProperties::comboGenre_Click(int index) {
    selectGenre(index);
    tagChanged = true;
    changed();
}

void frmProperties::Command3_Click() {
    if (!tagFieldsEnabled || playlist_)
        return;
    txtName2 = lblfilename;
    txtArtist2 = txtArtist;
    txtAlbum2 = txtAlbum;
    tagChanged = true;
    const std::string category = lower(txtCategory);
    int match = kOther;
    for (std::size_t i = 0; i < genreList.size(); ++i)
        if (lower(genreList[i]) == category) {
            match = static_cast<int>(i);
            break;
        }
    selectGenre(match);
    changed();
}

void frmProperties::cmdOK_Click() {
    SongRow* row = list_ ? list_->current() : nullptr;
    if (tagChanged && !playlist_ && row) {
        const std::string file = catalogue_.songFileName(*row);
        // A file that is gone gets the tag routine's own message below.
        if (const std::optional<FileIdentity> now = identityOf(file); now && now != fileRead_) {
            reportError(platform_, errors::songChangedSinceRead(file));
            closeRequested();
            return;
        }
        saveTags(file);
        remakeRows(*row, file);
        list_->setCurrent(row);
        list_->setSelected(row, true);
        list_->ensureVisible(row);
    }
    closeRequested();
}

void frmProperties::saveTags(const std::string& file) {
    // What the user changed, against what the dialog showed.
    const bool title = txtName2 != shown_.title, artist = txtArtist2 != shown_.artist,
               album = txtAlbum2 != shown_.album, year = txtYear2 != shown_.year,
               comment = txtComments2 != shown_.comment, track = txtTrack2 != shownTrack_;
    const bool genre = genreNumber() != shown_.genre || lower(comboGenreText) != lower(shownGenreText_);

    // Whether the ID3v1 copy can hold the text, asked before anything is written: a new tag takes every
    // field, an existing one only the changed ones.
    struct Refusal {
        std::string field;
        std::string what;
        bool readsAsUtf8 = false;
    };
    std::optional<Refusal> v1Refused;
    TagInfo v1;
    std::vector<Id3v1Field> v1Edited;
    if (Check1) {
        v1 = tagToWrite(file);
        std::vector<Id3v1Field> check;
        auto ask = [&](bool edited, Id3v1Field field) {
            if (edited)
                v1Edited.push_back(field);
            if (edited || !hasId3v1_)
                check.push_back(field);
        };
        ask(title, Id3v1Field::Title);
        ask(artist, Id3v1Field::Artist);
        ask(album, Id3v1Field::Album);
        ask(year, Id3v1Field::Year);
        // A track number added or removed moves the comment's end, so the comment is written anew then.
        ask(comment || (hasId3v1_ && (v1.track > 0) != (id3v1Track_ > 0)), Id3v1Field::Comment);
        static constexpr const char* kLabels[] = {"Name", "Artist", "Album", "Year", "Comments"};
        for (const Id3v1Field field : check)
            if (const auto refused = id3v1Unstorable(v1, {field})) {
                v1Refused = Refusal{kLabels[static_cast<int>(refused->field)],
                                    "the character '" + refused->character + "'", refused->readsAsUtf8};
                break;
            }
        if (!v1Refused && (track || !hasId3v1_) && v1.track > 255)
            v1Refused = Refusal{"Track", "the number " + std::to_string(v1.track), false};
    }
    auto refuse = [&](errors::Id3v1Kept kept) {
        reportError(platform_, errors::id3v1CannotHold(v1Refused->field, v1Refused->what,
                                                       v1Refused->readsAsUtf8, kept, hasId3v1_));
    };
    if (v1Refused && !hasId3v2_) {
        refuse(errors::Id3v1Kept::NothingWritten);
        return;
    }

    bool v2Saved = false;
    if (hasId3v2_) {
        Id3v2Edit edit;
        if (title)
            edit.title = txtName2;
        if (artist)
            edit.artist = txtArtist2;
        if (album)
            edit.album = txtAlbum2;
        if (year)
            edit.year = txtYear2;
        if (comment)
            edit.comment = txtComments2;
        if (genre) {
            const int number = tableGenre();
            edit.genre = number >= 0 ? id3v2GenreText(number) : comboGenreText;
        }
        if (track)
            edit.track = trackNumber();
        if (!edit.empty()) {
            FileIdentity after;
            Id3v2Written written = Id3v2Written::NoTag;
            try {
                written = writeId3v2Fields(file, edit, fileRead_ ? &*fileRead_ : nullptr, &after);
            } catch (const WriteNotConfirmed&) {
                // A disk that refuses a flush is not asked for the other tag's write as well.
                reportError(platform_, errors::id3v2NotConfirmed(file));
                return;
            } catch (const AppError&) {
                reportError(platform_, errors::id3v2NotSaved(file));
                return;
            }
            switch (written) {
            case Id3v2Written::Changed:
                reportError(platform_, errors::songChangedSinceRead(file));
                return;
            case Id3v2Written::Unsupported:
                reportError(platform_, errors::id3v2NotRewritable(file));
                return;
            case Id3v2Written::InPlace:
            case Id3v2Written::Rewritten:
                v2Saved = true;
                break;
            case Id3v2Written::NoTag:
            case Id3v2Written::Unchanged:
                break;
            }
        }
    }
    if (v1Refused) {
        refuse(v2Saved ? errors::Id3v1Kept::Id3v2Saved : errors::Id3v1Kept::Id3v2AlreadyHolds);
        return;
    }

    try {
        if (Check1)
            writeTagFields(file, v1, v1Edited);
        else if (hasId3v1_)
            removeTag(file);
    } catch (const WriteNotConfirmed& e) {
        if (!v2Saved)
            reportError(platform_, e);
        else
            reportError(platform_, errors::id3v1NotConfirmedAfterId3v2(file, !Check1));
    } catch (const AppError& e) {
        if (!v2Saved)
            reportError(platform_, e);
        else if (Check1)
            reportError(platform_, errors::id3v1NotSavedAfterId3v2(file));
        else
            reportError(platform_, errors::id3v1NotRemovedAfterId3v2(file));
    }
}

TagInfo frmProperties::fieldsShown() const {
    TagInfo tag;
    tag.title = txtName2;
    tag.artist = txtArtist2;
    tag.album = txtAlbum2;
    tag.year = txtYear2;
    tag.comment = txtComments2;
    tag.genre = genreNumber();
    tag.track = trackNumber();
    return tag;
}

TagInfo frmProperties::tagToWrite(const std::string& file) const {
    TagInfo tag = fieldsShown();
    TagInfo now;
    try {
        if (!readTag(file, now))
            return tag;
    } catch (const AppError&) {
        return tag; // the write that follows fails too, with the tag routine's own message
    }
    // A field the user left as shown takes what the file holds now.
    auto keep = [](std::string& field, const std::string& dialog, const std::string& shown,
                   const std::string& inFile) {
        if (dialog == shown)
            field = inFile;
    };
    keep(tag.title, txtName2, shown_.title, now.title);
    keep(tag.artist, txtArtist2, shown_.artist, now.artist);
    keep(tag.album, txtAlbum2, shown_.album, now.album);
    keep(tag.year, txtYear2, shown_.year, now.year);
    keep(tag.comment, txtComments2, shown_.comment, now.comment);
    if (tag.genre == shown_.genre)
        tag.genre = now.genre;
    if (txtTrack2 == shownTrack_)
        tag.track = now.track;
    return tag;
}

void frmProperties::remakeRows(SongRow& row, const std::string& file) {
    if (!remakeRow(row, *list_, subject_.numbered))
        return; // the other list's rows would fail the same way, and be reported again
    // The same song in the other list shows the edit at once as well.
    if (ListView* other = subject_.otherSongs; other && other != list_)
        for (SongRow* same : other->rows())
            if (catalogue_.songFileName(*same) == file && !remakeRow(*same, *other, !subject_.numbered))
                return;
}

bool frmProperties::remakeRow(SongRow& row, ListView& list, bool numbered) {
    const RowOptions options = numbered ? RowOptions::playlist() : RowOptions::library();
    // The row keeps its own playlist number: in an arranged list its place is not its number.
    const auto at = numbered ? playlists::PlaylistPosition::fromKey(row.key()) : std::nullopt;
    const int number = numbered ? (at ? at->index : row.position()) : 0;
    try {
        catalogue_.addSong(row.fileName(), row.tag, list, options, number, &row,
                           catalogue_.rowFormat(platform_.thousandsSeparator()));
    } catch (const AppError& e) {
        reportError(platform_, e);
        return false;
    }
    return true;
}

void frmProperties::cmdCancel_Click() {
    closeRequested();
}

} // namespace tunedeck
