#include "dialogs/frmProperties.h"

#include "Form1.h"
#include "Version.h"
#include "catalogue/Catalogue.h"
#include "metadata/Bitrate.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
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
constexpr int kNoGenre = 255;

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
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

    const AudioInfo audio = detectAudio(file, catalogue_.settings().bitRate);
    txtBitrate = std::to_string(audio.bitrate) + "kbps";

    // songview2's first sub-item is the order number, so its columns stand one further right.
    const int shift = subject_.numbered ? 1 : 0;
    txtArtist = row->subItem(1 + shift);
    txtAlbum = row->subItem(2 + shift);
    txtCategory = row->subItem(4 + shift);

    // A default bitrate of 0 leaves no length to show rather than a division by zero.
    txtLength = audio.seconds >= 0 ? durationText(audio.seconds) : std::string();

    TagInfo tag;
    if (readTag(file, tag)) {
        Check1 = true;
        txtName2 = tag.title;
        txtArtist2 = tag.artist;
        txtAlbum2 = tag.album;
        txtComments2 = tag.comment;
        txtYear2 = tag.year;
        tagGenre_ = tag.genre;
        tagTrack_ = tag.track;
        // A number beyond the list shows an empty box; OK then writes it back as it was.
        if (tag.genre >= 0 && tag.genre < static_cast<int>(genreList.size()))
            selectGenre(tag.genre);
        else {
            comboGenreIndex = -1;
            comboGenreText.clear();
        }
    } else {
        Check1 = false;
        tagGenre_ = kNoGenre;
        tagTrack_ = 0;
        proposeId3v2(file);
    }
    tagFieldsEnabled = Check1;
    shown_.title = txtName2;
    shown_.artist = txtArtist2;
    shown_.album = txtAlbum2;
    shown_.comment = txtComments2;
    shown_.year = txtYear2;
    shown_.genre = genreNumber();
}

void frmProperties::proposeId3v2(const std::string& file) {
    // The newer tag's values are offered for an ID3v1 tag; the box stays unticked, so nothing is written
    // unless the user asks for it.
    Id3v2Tag v2;
    if (!readId3v2(file, v2))
        return;
    txtName2 = v2.title;
    txtArtist2 = v2.artist;
    txtAlbum2 = v2.album;
    txtComments2 = v2.comment;
    txtYear2 = v2.year;
    tagTrack_ = v2.track;
    if (v2.genre >= 0) {
        selectGenre(v2.genre);
    } else if (!v2.genreName.empty()) {
        comboGenreIndex = -1;
        comboGenreText = v2.genreName;
    }
}

void frmProperties::selectGenre(int index) {
    if (index < 0 || index >= static_cast<int>(genreList.size()))
        return;
    comboGenreIndex = index;
    comboGenreText = genreList[static_cast<std::size_t>(index)];
}

int frmProperties::genreNumber() const {
    if (comboGenreIndex >= 0 && comboGenreIndex < static_cast<int>(genreList.size()) &&
        genreList[static_cast<std::size_t>(comboGenreIndex)] == comboGenreText)
        return comboGenreIndex;
    const std::string typed = lower(comboGenreText);
    for (std::size_t i = 0; i < genreList.size(); ++i)
        if (lower(genreList[i]) == typed)
            return static_cast<int>(i);
    return tagGenre_;
}

void frmProperties::TabStrip1_Click(int index) {
    if (index >= 0 && index < static_cast<int>(tabs.size()))
        selectedTab = index;
    changed();
}

void frmProperties::Check1_Click(bool ticked) {
    Check1 = ticked;
    tagFieldsEnabled = ticked;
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
    }
    tagChanged = true;
}

void frmProperties::comboGenre_Change(const std::string& text) {
    comboGenreText = text;
    comboGenreIndex = -1;
    tagChanged = true;
}

void frmProperties::comboGenre_Click(int index) {
    selectGenre(index);
    tagChanged = true;
    changed();
}

void frmProperties::Command3_Click() {
    if (!Check1 || playlist_)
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
            platform_.messageBox("The song '" + file +
                                     "' was changed by another program after its properties were read.  "
                                     "Nothing was changed.\r\rOpen its properties again to see it as it "
                                     "is now.",
                                 MsgButtons::Ok, MsgIcon::Exclamation, kAppTitle);
            closeRequested();
            return;
        }
        try {
            if (Check1) {
                writeTag(file, tagToWrite(file));
            } else {
                removeTag(file);
            }
        } catch (const AppError& e) {
            reportError(platform_, e);
        }
        remakeRow(*row);
        list_->setCurrent(row);
        list_->setSelected(row, true);
        list_->ensureVisible(row);
    }
    closeRequested();
}

TagInfo frmProperties::tagToWrite(const std::string& file) const {
    TagInfo tag;
    tag.title = txtName2;
    tag.artist = txtArtist2;
    tag.album = txtAlbum2;
    tag.year = txtYear2;
    tag.comment = txtComments2;
    tag.genre = genreNumber();
    tag.track = tagTrack_;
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
    tag.track = now.track;
    return tag;
}

void frmProperties::remakeRow(SongRow& row) {
    const RowOptions options = subject_.numbered ? RowOptions::playlist() : RowOptions::library();
    // The row keeps its own playlist number: in an arranged list its place is not its number.
    const auto at = subject_.numbered ? playlists::PlaylistPosition::fromKey(row.key()) : std::nullopt;
    const int number = subject_.numbered ? (at ? at->index : row.position()) : 0;
    try {
        catalogue_.addSong(row.fileName(), row.tag, *list_, options, number, &row,
                           catalogue_.rowFormat(platform_.thousandsSeparator()));
    } catch (const AppError& e) {
        reportError(platform_, e);
    }
}

void frmProperties::cmdCancel_Click() {
    closeRequested();
}

} // namespace tunedeck
