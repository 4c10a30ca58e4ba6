#pragma once

#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "models/Signal.h"
#include "platform/FileIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace tunedeck {

class Catalogue;
class ListView;
class Platform;
class SongRow;
class TreeNode;

// The size line of a song: kilobytes and bytes, digits grouped by `separator`, no digits for zero:
// "3,376KB (3,456,789 bytes)".
std::string sizeDetailsText(long long bytes, const std::string& separator);

// The properties dialog: the file details of one song or personal playlist, and the song's tags. The
// fields show the ID3v2 tag where the file has one (players read that first), else the ID3v1 tag; OK
// writes the fields the user changed into the ID3v2 tag, and into the ID3v1 tag as "Include Tag in File"
// says.
class frmProperties {
public:
    enum class Picture { Song, Playlist };
    enum class TagField { Name, Artist, Album, Comments, Year, Track };
    static constexpr int kGeneralTab = 0;
    static constexpr int kMpegTab = 1;

    // What the dialog is about, as the focused pane offers it: the playlist selected in the tree (none:
    // the dialog shows an unnamed ".m3u") with the number of songs songview2 shows, or the current row of
    // a song list; a list with the "#" column first (songview2) has its other columns one further right.
    struct Subject {
        bool isPlaylist = false;
        const TreeNode* playlist = nullptr;
        int playlistSongs = 0;
        ListView* songs = nullptr;
        bool numbered = false;
        // The other song list, whose rows of the same file follow an edit too (numbered when `songs` is
        // not).
        ListView* otherSongs = nullptr;
    };

    frmProperties(Platform& platform, const Catalogue& catalogue, Subject subject);

    // Filled by Form_Load from the focused pane. Throws AppError when the song's file cannot be read.
    void Form_Load();

    bool isPlaylist() const { return playlist_; }

    // Tab strip: the captions of the tabs present and the one selected.
    std::vector<std::string> tabs{"General", "Mpeg 3"};
    int selectedTab = kGeneralTab;

    // "General"
    Picture Image1 = Picture::Song;
    std::string lblfilename;
    std::string txtType;
    std::string txtPath;
    std::string txtSize;
    std::string txtArtist;
    std::string txtAlbum;
    std::string txtCategory;
    bool detailLabelsVisible = true; // "Artist:", "Album:" and "Category:"

    // "Mpeg 3"
    std::string txtBitrate;
    std::string txtLength;
    bool Check1 = false; // "Include Tag in File"
    std::string txtName2;
    std::string txtArtist2;
    std::string txtAlbum2;
    std::string txtComments2;
    std::string txtYear2;
    std::string txtTrack2; // digits; empty for no track number
    std::vector<std::string> genreList;
    std::string comboGenreText;
    int comboGenreIndex = -1; // the chosen entry, -1 when the text is typed or empty
    // The tag fields and the import button: with the box ticked, or for a file with an ID3v2 tag, which
    // an edit reaches whatever the box says.
    bool tagFieldsEnabled = false;

    // True once the tag part has changed since the dialog was filled.
    bool tagChanged = false;

    void TabStrip1_Click(int index);
    void Check1_Click(bool ticked);
    void tagField_Change(TagField field, const std::string& text);
    // Typing into the genre box.
    void comboGenre_Change(const std::string& text);
    // Choosing an entry from its list.
    void comboGenre_Click(int index);
    void Command3_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The genre number OK writes into the ID3v1 tag.
    int genreNumber() const;

    bool hasId3v2() const { return hasId3v2_; }

    // The front end refreshes its controls on `changed` and closes the window on `closeRequested`.
    Signal<> changed;
    Signal<> closeRequested;

private:
    void fillPlaylist();
    void fillSong();
    void selectGenre(int index);
    void showId3v2(const Id3v2Tag& v2);
    // The table entry the genre box names, by its choice or its text in any letter case; -1 for none.
    int tableGenre() const;
    int trackNumber() const;
    // OK's work on the song's file: the changed fields written, or the user told what was not and why.
    void saveTags(const std::string& file);
    // After OK wrote the tag: the row is made again from its file, and so are the other list's rows of it.
    void remakeRows(SongRow& row, const std::string& file);
    bool remakeRow(SongRow& row, ListView& list, bool numbered);
    // The tag OK writes: the fields the user changed over what the file holds now, so that another
    // tagger's value in a field left alone stays.
    TagInfo tagToWrite(const std::string& file) const;
    // The tag fields as the dialog holds them now.
    TagInfo fieldsShown() const;

    Platform& platform_;
    const Catalogue& catalogue_;
    Subject subject_;
    bool playlist_ = false;
    ListView* list_ = nullptr;
    int tagGenre_ = 255; // the ID3v1 tag's own number, kept for a text that names no genre
    bool hasId3v1_ = false;
    int id3v1Track_ = 0;
    bool hasId3v2_ = false;
    // The song's file as the dialog read it, and the tag fields as the dialog showed them then.
    std::optional<FileIdentity> fileRead_;
    TagInfo shown_;
    std::string shownGenreText_;
    std::string shownTrack_;
};

} // namespace tunedeck
