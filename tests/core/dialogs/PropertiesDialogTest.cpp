#include "dialogs/frmOptions.h"
#include "dialogs/frmProperties.h"

#include "FakePlatform.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "Mp3Tools.h"
#include "TempDir.h"
#include "metadata/Genres.h"
#include "metadata/Id3Tag.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;
using Field = frmProperties::TagField;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAudio = 41700; // 100 frames at 128 kbit/s

// A library folder with songs made on demand, and a main window over it.
struct Library {
    TempDir tmp;
    FakePlatform platform;
    Form1 form{platform};

    Library() {
        form.settings.musicFilesDir = tmp.file("music");
        form.settings.playlistDir = tmp.file("lists");
        form.initGenres();
        fs::create_directories(form.settings.musicFilesDir);
    }

    std::string song(const std::string& category, const std::string& name,
                     const sample::Mp3Tag* tag = nullptr) {
        fs::create_directories(form.settings.musicFilesDir + category);
        const std::string path = form.settings.musicFilesDir + category + "/" + name + ".mp3";
        EXPECT_TRUE(sample::writeSilentMp3(path, kAudio, tag));
        return path;
    }

    // The song as a row of songview, current and selected, with the focus on that list.
    SongRow* inSongview(const std::string& category, const std::string& name) {
        SongRow* row =
            form.addItem(name + ".mp3", category, form.songview, RowOptions::library(), 0, nullptr);
        EXPECT_NE(row, nullptr);
        focus(form.songview, Pane::songview, row);
        return row;
    }

    SongRow* inSongview2(const std::string& category, const std::string& name, int number) {
        SongRow* row =
            form.addItem(name + ".mp3", category, form.songview2, RowOptions::playlist(), number, nullptr);
        EXPECT_NE(row, nullptr);
        focus(form.songview2, Pane::songview2, row);
        return row;
    }

    void focus(ListView& list, Pane pane, SongRow* row) {
        form.focusControl = pane;
        list.setCurrent(row);
        list.setSelected(row, true);
    }

    // Opens the dialog through the command, runs the script while it is shown, and returns what it showed.
    template <class Script> void properties(Script script) {
        platform.onProperties = [&](frmProperties& d) { script(d); };
        form.itemproperties_Click();
    }
};

TagInfo tagOf(const std::string& path) {
    TagInfo tag;
    EXPECT_TRUE(readTag(path, tag));
    return tag;
}

bool hasTag(const std::string& path) {
    TagInfo tag;
    return readTag(path, tag);
}

sample::Mp3Tag aTag() {
    sample::Mp3Tag tag;
    tag.title = "Blue";
    tag.artist = "Quartet";
    tag.album = "Live";
    tag.year = "1999";
    tag.comment = "first take";
    tag.track = 3;
    tag.genre = 8;
    return tag;
}

// The tag fields show the texts of aTag() and its genre, Jazz.
void expectTheTagFields(const frmProperties& d) {
    EXPECT_EQ(d.txtName2, "Blue");
    EXPECT_EQ(d.txtArtist2, "Quartet");
    EXPECT_EQ(d.txtAlbum2, "Live");
    EXPECT_EQ(d.txtComments2, "first take");
    EXPECT_EQ(d.txtYear2, "1999");
    EXPECT_EQ(d.comboGenreIndex, 8);
    EXPECT_EQ(d.comboGenreText, "Jazz");
}

} // namespace

struct SizeCase {
    long long bytes;
    const char* separator;
    const char* expected;
};

class SizeTexts : public ::testing::TestWithParam<SizeCase> {};

// Sizes show kilobytes (rounded) and bytes, grouped by the locale's separator, with no digits for zero.
TEST_P(SizeTexts, FormatsBothNumbers) {
    EXPECT_EQ(sizeDetailsText(GetParam().bytes, GetParam().separator), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTexts,
    ::testing::Values(SizeCase{0, ",", "KB ( bytes)"}, SizeCase{1000, ",", "1KB (1,000 bytes)"},
                      SizeCase{3456789, ",", "3,376KB (3,456,789 bytes)"},
                      SizeCase{511, ",", "KB (511 bytes)"}, SizeCase{512, ",", "1KB (512 bytes)"},
                      SizeCase{999, ",", "1KB (999 bytes)"},
                      SizeCase{3456789, ".", "3.376KB (3.456.789 bytes)"},
                      SizeCase{5000000000LL, "\u00a0",
                               "4\u00a0882\u00a0813KB (5\u00a0000\u00a0000\u00a0000 bytes)"}));

// The same song from either list shows the same details, although songview2's columns stand one further
// right; the file gives size, bitrate and true length.
TEST(PropertiesDialog, FillsASongFromEitherList) {
    for (const bool lower : {false, true}) {
        Library lib;
        lib.song("/Jazz/Quartet/Live", "Blue");
        if (lower)
            lib.inSongview2("/Jazz/Quartet/Live", "Blue", 0);
        else
            lib.inSongview("/Jazz/Quartet/Live", "Blue");
        frmProperties d = lib.form.propertiesDialog();
        d.Form_Load();
        EXPECT_FALSE(d.isPlaylist());
        EXPECT_EQ(d.Image1, frmProperties::Picture::Song);
        EXPECT_EQ(d.tabs, (std::vector<std::string>{"General", "Mpeg 3"}));
        EXPECT_EQ(d.lblfilename, "Blue.mp3");
        EXPECT_EQ(d.txtType, "Mpeg Layer 3 Sound File");
        EXPECT_EQ(d.txtPath, lib.form.settings.musicFilesDir + "/Jazz/Quartet/Live");
        EXPECT_EQ(d.txtSize, "41KB (41,700 bytes)");
        EXPECT_EQ(d.txtArtist, "Quartet") << (lower ? "songview2" : "songview");
        EXPECT_EQ(d.txtAlbum, "Live");
        EXPECT_EQ(d.txtCategory, "Jazz");
        EXPECT_TRUE(d.detailLabelsVisible);
        EXPECT_EQ(d.txtBitrate, "128kbps");
        EXPECT_EQ(d.txtLength, Form1::getTime(41700.0 * 8 / 1000 / 128));
        EXPECT_FALSE(d.tagChanged);
        EXPECT_EQ(lib.platform.busyDepth, 0);
    }
}

// The true length uses the bitrate the file's header gives, not the default one.
TEST(PropertiesDialog, TrueLengthUsesTheDetectedBitrate) {
    Library lib;
    lib.form.settings.bitRate = 112;
    const std::string path = lib.form.settings.musicFilesDir + "/odd.mp3";
    writeFile(path, std::string("\xFF\xFB\xA0\x00", 4) + std::string(59996, '\0'));
    lib.inSongview("", "odd");
    frmProperties d = lib.form.propertiesDialog();
    d.Form_Load();
    EXPECT_EQ(d.txtBitrate, "112kbps");
    EXPECT_EQ(d.txtLength, Form1::getTime(60000.0 * 8 / 1000 / 112));
}

// A default bitrate of 0 still opens the dialog, with no length rather than a division by zero.
TEST(PropertiesDialog, ZeroDefaultBitrateOpensWithoutALength) {
    Library lib;
    writeFile(lib.form.settings.musicFilesDir + "/odd.mp3", std::string(2000, 'x'));
    lib.inSongview("", "odd");
    lib.form.settings.bitRate = 0;
    lib.properties([](frmProperties& d) {
        EXPECT_EQ(d.txtBitrate, "0kbps");
        EXPECT_EQ(d.txtLength, "");
    });
    EXPECT_EQ(lib.platform.propertiesShown, 1);
    EXPECT_TRUE(lib.platform.boxes.empty());
}

// A tag fills the tag fields and its genre entry; no tag leaves the box unticked, the fields disabled and
// the genre on "Classic Rock".
TEST(PropertiesDialog, FillsTheTagOrItsAbsence) {
    Library lib;
    const sample::Mp3Tag tag = aTag();
    lib.song("", "tagged", &tag);
    lib.song("", "plain");

    lib.inSongview("", "tagged");
    frmProperties d = lib.form.propertiesDialog();
    d.Form_Load();
    EXPECT_TRUE(d.Check1);
    EXPECT_TRUE(d.tagFieldsEnabled);
    expectTheTagFields(d);
    EXPECT_EQ(d.genreList.size(), kGenreCount);
    EXPECT_EQ(d.genreList[5], "funk");

    lib.inSongview("", "plain");
    frmProperties e = lib.form.propertiesDialog();
    e.Form_Load();
    EXPECT_FALSE(e.Check1);
    EXPECT_FALSE(e.tagFieldsEnabled);
    EXPECT_EQ(e.comboGenreIndex, 1);
    EXPECT_EQ(e.comboGenreText, "Classic Rock");
    EXPECT_FALSE(e.tagChanged);
}

// A playlist shows only the "General" tab, its song count and no Artist, Album or Category; OK writes
// nothing.
TEST(PropertiesDialog, ShowsAPlaylist) {
    Library lib;
    const std::string songPath = lib.song("", "one");
    lib.inSongview2("", "one", 0);
    TreeNode* custom = lib.form.playlistview.add(nullptr, "custom", "Personal Playlists", 2, 3);
    custom->tag = "group";
    TreeNode* party =
        lib.form.playlistview.add(custom, lib.form.settings.playlistDir + "/Party.m3u", "Party", 5);
    party->tag = "custom";
    lib.form.playlistview.select(party);
    lib.form.focusControl = Pane::playlistview;
    const std::string before = readFile(songPath);

    lib.properties([](frmProperties& d) {
        EXPECT_TRUE(d.isPlaylist());
        EXPECT_EQ(d.Image1, frmProperties::Picture::Playlist);
        EXPECT_EQ(d.tabs, std::vector<std::string>{"General"});
        EXPECT_EQ(d.lblfilename, "Party.m3u");
        EXPECT_EQ(d.txtType, "Mpeg Layer 3 Playlist");
        EXPECT_EQ(d.txtSize, "1 song(s)");
        EXPECT_FALSE(d.detailLabelsVisible);
        d.tagChanged = true;
        d.cmdOK_Click();
    });
    EXPECT_EQ(lib.platform.propertiesShown, 1);
    EXPECT_EQ(readFile(songPath), before);
    EXPECT_TRUE(lib.platform.boxes.empty());
}

// OK writes nothing unless the tag part changed; a file without a tag stays without one.
TEST(PropertiesDialog, OkWithoutChangesWritesNothing) {
    Library lib;
    const sample::Mp3Tag tag = aTag();
    const std::string tagged = lib.song("", "tagged", &tag);
    const std::string plain = lib.song("", "plain");
    for (const std::string& name : {std::string("tagged"), std::string("plain")}) {
        const std::string path = name == "tagged" ? tagged : plain;
        const std::string before = readFile(path);
        lib.inSongview("", name);
        lib.properties([](frmProperties& d) { d.cmdOK_Click(); });
        EXPECT_EQ(readFile(path), before) << name;
    }
}

// Every kind of edit marks the tag changed; the fill itself never does.
TEST(PropertiesDialog, EveryTagEditCounts) {
    Library lib;
    const sample::Mp3Tag tag = aTag();
    lib.song("", "tagged", &tag);
    lib.inSongview("", "tagged");
    const std::vector<std::function<void(frmProperties&)>> edits{
        [](frmProperties& d) { d.tagField_Change(Field::Name, "x"); },
        [](frmProperties& d) { d.tagField_Change(Field::Year, "2001"); },
        [](frmProperties& d) { d.tagField_Change(Field::Track, "7"); },
        [](frmProperties& d) { d.comboGenre_Change("Jaz"); },
        [](frmProperties& d) { d.comboGenre_Click(3); },
        [](frmProperties& d) { d.Check1_Click(true); },
        [](frmProperties& d) { d.Command3_Click(); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        frmProperties d = lib.form.propertiesDialog();
        d.Form_Load();
        EXPECT_FALSE(d.tagChanged);
        edits[i](d);
        EXPECT_TRUE(d.tagChanged) << "edit " << i;
    }
}

// Ticking and unticking the box, then OK, removes the tag and refreshes the row from the untagged file.
TEST(PropertiesDialog, UntickedBoxRemovesTheTag) {
    Library lib;
    lib.form.settings.useTag = true;
    const sample::Mp3Tag tag = aTag();
    const std::string path = lib.song("/Rock", "tagged", &tag);
    SongRow* row = lib.inSongview("/Rock", "tagged");
    ASSERT_EQ(row->subItem(1), "Quartet");
    lib.properties([](frmProperties& d) {
        d.Check1_Click(false);
        EXPECT_FALSE(d.tagFieldsEnabled);
        d.Check1_Click(true);
        d.Check1_Click(false);
        d.cmdOK_Click();
    });
    EXPECT_FALSE(hasTag(path));
    EXPECT_EQ(fs::file_size(path), kAudio + 128);
    EXPECT_EQ(row->subItem(1), "(unknown)");
    EXPECT_EQ(row->subItem(4), "Rock");
    EXPECT_EQ(lib.form.songview.current(), row);
    EXPECT_TRUE(row->selected());
}

// Only choosing another genre writes the tag with that genre, the other fields and the track as read.
TEST(PropertiesDialog, ChoosingAGenreAloneWritesTheTag) {
    Library lib;
    const sample::Mp3Tag tag = aTag();
    const std::string path = lib.song("", "tagged", &tag);
    lib.inSongview("", "tagged");
    lib.properties([](frmProperties& d) {
        d.comboGenre_Click(17);
        d.cmdOK_Click();
    });
    const TagInfo written = tagOf(path);
    EXPECT_EQ(written.genre, 17);
    EXPECT_EQ(written.title, "Blue");
    EXPECT_EQ(written.comment, "first take");
    EXPECT_EQ(written.track, 3);
    EXPECT_EQ(fs::file_size(path), kAudio + 128);
}

// A ticked box on a file without a tag appends one from the fields; the row then shows the tag's values
// and is scrolled into view.
TEST(PropertiesDialog, NewTagIsWrittenAndTheRowRefreshed) {
    Library lib;
    lib.form.settings.useTag = true;
    lib.song("", "another");
    lib.inSongview("", "another");
    const std::string path = lib.song("", "plain");
    SongRow* row = lib.inSongview("", "plain");
    struct Scrolls : ListObserver {
        std::vector<int> positions;
        void ensureVisible(int position) override { positions.push_back(position); }
    } scrolls;
    tunedeck::Connection observing = lib.form.songview.addObserver(&scrolls);
    lib.properties([](frmProperties& d) {
        d.Check1_Click(true);
        d.tagField_Change(Field::Name, "Plain Song");
        d.tagField_Change(Field::Artist, "Trio");
        d.tagField_Change(Field::Album, "Studio");
        d.tagField_Change(Field::Comments, "c");
        d.tagField_Change(Field::Year, "2020");
        d.cmdOK_Click();
    });
    const TagInfo written = tagOf(path);
    EXPECT_EQ(written.title, "Plain Song");
    EXPECT_EQ(written.artist, "Trio");
    EXPECT_EQ(written.year, "2020");
    EXPECT_EQ(written.genre, 1);
    EXPECT_EQ(row->subItem(1), "Trio");
    EXPECT_EQ(row->subItem(2), "Studio");
    EXPECT_EQ(row->text, "plain");
    EXPECT_EQ(lib.form.songview.find(row->key()), row);
    EXPECT_EQ(scrolls.positions, std::vector<int>{1});
    observing.disconnect();
}

// A song with an ID3v1.1 tag alone shows its track byte in the Track field; a new number is written there,
// and an emptied field leaves no track, the comment keeping its text.
TEST(PropertiesDialog, TrackOfAnId3v1Tag) {
    for (const char* typed : {"9", ""}) {
        Library lib;
        const sample::Mp3Tag tag = aTag();
        const std::string path = lib.song("", "tagged", &tag);
        lib.inSongview("", "tagged");
        lib.properties([&](frmProperties& d) {
            EXPECT_EQ(d.txtTrack2, "3");
            d.tagField_Change(Field::Track, typed);
            d.cmdOK_Click();
        });
        EXPECT_TRUE(lib.platform.boxes.empty());
        const TagInfo written = tagOf(path);
        EXPECT_EQ(written.track, *typed ? 9 : 0);
        EXPECT_EQ(written.comment, "first take");
        EXPECT_EQ(written.title, "Blue");
        EXPECT_EQ(fs::file_size(path), kAudio + 128);
    }
}

// Import takes the file name and the General tab's artist and album, and the genre named like the category
// (any letter case) or "Other"; comments and year stay.
TEST(PropertiesDialog, ImportFromFileInformation) {
    struct Case {
        const char* category;
        int genre;
    };
    for (const Case c : {Case{"/rock", 17}, Case{"/ROCK", 17}, Case{"/Schlager", 12}, Case{"/funk", 5}}) {
        Library lib;
        const sample::Mp3Tag tag = aTag();
        lib.song(std::string(c.category) + "/Band", "song", &tag);
        lib.inSongview(std::string(c.category) + "/Band", "song");
        frmProperties d = lib.form.propertiesDialog();
        d.Form_Load();
        d.Command3_Click();
        EXPECT_EQ(d.txtName2, "song.mp3");
        EXPECT_EQ(d.txtArtist2, "Band");
        EXPECT_EQ(d.txtAlbum2, "(unknown)");
        EXPECT_EQ(d.txtComments2, "first take");
        EXPECT_EQ(d.txtYear2, "1999");
        EXPECT_EQ(d.comboGenreIndex, c.genre) << c.category;
        EXPECT_EQ(d.genreNumber(), c.genre);
    }
}

// Import does nothing while the box is unticked.
TEST(PropertiesDialog, ImportNeedsTheTickedBox) {
    Library lib;
    lib.song("/rock", "song");
    lib.inSongview("/rock", "song");
    frmProperties d = lib.form.propertiesDialog();
    d.Form_Load();
    d.Command3_Click();
    EXPECT_EQ(d.txtName2, "");
    EXPECT_FALSE(d.tagChanged);
}

// Genre numbers without a name show an empty box and are kept; typed names count ignoring case; other
// typed text keeps the tag's number, or 255 for a new tag.
TEST(PropertiesDialog, GenreBoxTextGivesTheNumber) {
    struct Case {
        const char* what;
        int tagGenre;      // -1: no tag
        const char* typed; // nullptr: the box left alone
        int written;
    };
    for (const Case c :
         {Case{"unnamed kept", 200, nullptr, 200}, Case{"typed name", 200, "jAZZ", 8},
          Case{"typed other", 17, "Schlager", 17}, Case{"new tag, typed other", -1, "Schlager", 255},
          Case{"new tag, typed funk", -1, "Funk", 5}, Case{"cleared", 17, "", 17}}) {
        Library lib;
        sample::Mp3Tag tag = aTag();
        tag.genre = c.tagGenre;
        const std::string path = lib.song("", "s", c.tagGenre >= 0 ? &tag : nullptr);
        lib.inSongview("", "s");
        lib.properties([&](frmProperties& d) {
            if (c.tagGenre >= static_cast<int>(kGenreCount)) {
                EXPECT_EQ(d.comboGenreText, "");
                EXPECT_EQ(d.comboGenreIndex, -1);
            }
            d.Check1_Click(true);
            d.tagField_Change(Field::Name, "t");
            if (c.typed)
                d.comboGenre_Change(c.typed);
            d.cmdOK_Click();
        });
        EXPECT_EQ(tagOf(path).genre, c.written) << c.what;
        EXPECT_TRUE(lib.platform.boxes.empty()) << c.what;
    }
}

// In an arranged playlist, refreshing a row keeps its key and order number, so the playlist order survives.
TEST(PropertiesDialog, RefreshKeepsThePlaylistNumberInAnArrangedList) {
    Library lib;
    lib.form.settings.useTag = true;
    for (const char* name : {"c", "a", "b"})
        lib.song("", name);
    lib.inSongview2("", "c", 0);
    lib.inSongview2("", "a", 1);
    lib.inSongview2("", "b", 2);
    lib.form.songview2.setSortKey(0);
    lib.form.songview2.setSorted(true);
    SongRow* b = lib.form.songview2.find("Key2");
    ASSERT_EQ(b->position(), 1);
    lib.focus(lib.form.songview2, Pane::songview2, b);
    lib.properties([](frmProperties& d) {
        d.Check1_Click(true);
        d.tagField_Change(Field::Artist, "Trio");
        d.cmdOK_Click();
    });
    EXPECT_TRUE(lib.platform.boxes.empty());
    EXPECT_EQ(b->key(), "Key2");
    EXPECT_EQ(b->subItem(1), "003");
    EXPECT_EQ(b->subItem(2), "Trio");
    EXPECT_EQ(lib.form.songview2.find("Key1")->text, "a");
}

// Properties picks its dialog by the focused pane: the tree's node, a selected current row, else options.
TEST(PropertiesDialog, CommandChoosesTheDialog) {
    Library lib;
    lib.song("", "s");
    SongRow* row = lib.inSongview("", "s");
    lib.form.itemproperties_Click();
    EXPECT_EQ(lib.platform.propertiesShown, 1);
    EXPECT_EQ(lib.platform.optionsShown, 0);

    lib.form.songview.setSelected(row, false);
    lib.form.itemproperties_Click();
    EXPECT_EQ(lib.platform.optionsShown, 1);

    lib.form.songview.setCurrent(nullptr);
    lib.form.songview.setSelected(row, true);
    lib.form.itemproperties_Click();
    EXPECT_EQ(lib.platform.optionsShown, 2);

    lib.form.focusControl = Pane::None;
    lib.form.itemproperties_Click();
    EXPECT_EQ(lib.platform.optionsShown, 3);
    EXPECT_EQ(lib.platform.propertiesShown, 1);
}

// A song whose file cannot be read gives a message and no dialog, so nothing can be written.
TEST(PropertiesDialog, UnreadableFileOpensNoDialog) {
    for (const bool folder : {false, true}) {
        Library lib;
        const std::string path = lib.song("", "s");
        lib.inSongview("", "s");
        fs::remove(path);
        if (folder)
            fs::create_directory(path);
        lib.form.itemproperties_Click();
        EXPECT_EQ(lib.platform.propertiesShown, 0);
        ASSERT_EQ(lib.platform.boxes.size(), 1u);
        EXPECT_EQ(lib.platform.boxes[0].text.rfind("The following error occured: '", 0), 0u)
            << lib.platform.boxes[0].text;
        EXPECT_EQ(lib.platform.boxes[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(lib.platform.busyDepth, 0);
    }
}

// A file that vanishes while the dialog is open gets the tag routine's message and the row stays as it was.
TEST(PropertiesDialog, VanishedFileLeavesTheRow) {
    Library lib;
    const sample::Mp3Tag tag = aTag();
    const std::string path = lib.song("/Jazz", "s", &tag);
    SongRow* row = lib.inSongview("/Jazz", "s");
    const std::string size = row->subItem(5);
    lib.properties([&](frmProperties& d) {
        fs::remove(path);
        d.tagField_Change(Field::Name, "new");
        d.cmdOK_Click();
    });
    ASSERT_EQ(lib.platform.boxes.size(), 1u);
    EXPECT_EQ(lib.platform.boxes[0].text,
              "An error occured saving the ID3 Tag of '" + path +
                  "'.  Please make sure this file exists and is not open (ie not playing).");
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(lib.form.songview.count(), 1);
    EXPECT_EQ(lib.form.songview.at(0), row);
    EXPECT_EQ(row->subItem(5), size);
}

// Cancel closes without writing anything.
TEST(PropertiesDialog, CancelWritesNothing) {
    Library lib;
    const sample::Mp3Tag tag = aTag();
    const std::string path = lib.song("", "s", &tag);
    lib.inSongview("", "s");
    const std::string before = readFile(path);
    int closes = 0;
    tunedeck::Connection closing;
    lib.properties([&](frmProperties& d) {
        closing = d.closeRequested.connect([&] { ++closes; });
        d.Check1_Click(false);
        d.cmdCancel_Click();
    });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(readFile(path), before);
}

namespace {

namespace mp3 = tunedeck::test::mp3;

std::string latin1Frame(const std::string& id, const std::string& text) {
    return mp3::frame(3, id, mp3::text(0, text));
}

// An ID3v2.3 tag naming every field the ID3v1 tag has.
std::string id3v2Tag(const std::string& artist = "Quartet", const std::string& genre = "(8)") {
    return mp3::tag(3, 0,
                    latin1Frame("TIT2", "Blue") + latin1Frame("TPE1", artist) + latin1Frame("TALB", "Live") +
                        latin1Frame("TYER", "1999") + latin1Frame("TRCK", "4") + latin1Frame("TCON", genre) +
                        mp3::frame(3, "COMM", std::string("\0eng\0first take", 15)),
                    100);
}

const std::string kFrames = mp3::frames(std::string("\xFF\xFB\x90\x00", 4), 417, 100);

} // namespace

// A song with only an ID3v2 tag opens with the tag's values in the fields, the box unticked and the
// fields enabled, since an edit reaches the ID3v2 tag; OK alone writes nothing.
TEST(PropertiesDialog, ProposesTheId3v2Values) {
    Library lib;
    const std::string path = lib.form.settings.musicFilesDir + "/newer.mp3";
    const std::string bytes = id3v2Tag() + kFrames;
    writeFile(path, bytes);
    lib.inSongview("", "newer");
    lib.properties([](frmProperties& d) {
        EXPECT_FALSE(d.Check1);
        EXPECT_TRUE(d.tagFieldsEnabled);
        expectTheTagFields(d);
        EXPECT_FALSE(d.tagChanged);
        d.cmdOK_Click();
    });
    EXPECT_EQ(readFile(path), bytes);
}

// Ticking the box and pressing OK writes the proposed values as an ID3v1 tag at the end; the ID3v2 tag
// and the audio stay byte for byte. A genre outside the table is proposed as text and written as 255.
TEST(PropertiesDialog, TickedBoxWritesTheProposedValues) {
    struct Case {
        std::string genre;
        int written;
    };
    for (const Case& c : {Case{"(8)", 8}, Case{"Electronic", 52}, Case{"Schlager", 255}}) {
        Library lib;
        lib.form.settings.useTag = true;
        const std::string path = lib.form.settings.musicFilesDir + "/newer.mp3";
        const std::string bytes = id3v2Tag("Quartet", c.genre) + kFrames;
        writeFile(path, bytes);
        SongRow* row = lib.inSongview("", "newer");
        lib.properties([](frmProperties& d) {
            d.Check1_Click(true);
            d.cmdOK_Click();
        });
        const std::string after = readFile(path);
        ASSERT_EQ(after.size(), bytes.size() + 128);
        EXPECT_EQ(after.substr(0, bytes.size()), bytes);
        const TagInfo written = tagOf(path);
        EXPECT_EQ(written.title, "Blue");
        EXPECT_EQ(written.artist, "Quartet");
        EXPECT_EQ(written.album, "Live");
        EXPECT_EQ(written.year, "1999");
        EXPECT_EQ(written.comment, "first take");
        EXPECT_EQ(written.track, 4);
        EXPECT_EQ(written.genre, c.written) << c.genre;
        EXPECT_EQ(row->subItem(1), "Quartet");
        EXPECT_TRUE(lib.platform.boxes.empty());
    }
}

// A proposed character that Windows-1252 cannot hold is refused for the new ID3v1 tag with a message
// naming it and its field, and the file is not touched.
TEST(PropertiesDialog, UnwritableCharacterIsRefused) {
    Library lib;
    const std::string path = lib.form.settings.musicFilesDir + "/newer.mp3";
    const std::string bytes =
        mp3::tag(4, 0, mp3::frame(4, "TPE1", mp3::text(3, "\u5742\u672C\u9F8D\u4E00"))) + kFrames;
    writeFile(path, bytes);
    lib.inSongview("", "newer");
    lib.properties([](frmProperties& d) {
        EXPECT_EQ(d.txtArtist2, "\u5742\u672C\u9F8D\u4E00");
        d.Check1_Click(true);
        d.cmdOK_Click();
    });
    ASSERT_EQ(lib.platform.boxes.size(), 1u);
    EXPECT_EQ(
        lib.platform.boxes[0].text,
        "The Artist field holds the character '\u5742', which an ID3v1 tag cannot hold.  The song's ID3v2 "
        "tag, which players read first, holds it already; no ID3v1 tag was added.");
    EXPECT_EQ(readFile(path), bytes);
}

// A VBR file shows its average bitrate and the length its frame count gives, though its first frame's
// header is one of the two the first bytes are recognised by.
TEST(PropertiesDialog, VbrFileShowsTheAverage) {
    Library lib;
    const std::string path = lib.form.settings.musicFilesDir + "/vbr.mp3";
    // A Xing frame counting 75 frames at 128 kbit/s and 25 at 256 kbit/s.
    std::string xing = mp3::frames(std::string("\xFF\xFB\x90\x64", 4), 417, 1);
    xing.replace(36, 12, "Xing" + mp3::be(1, 4) + mp3::be(100, 4));
    writeFile(path, id3v2Tag() + xing + mp3::frames(std::string("\xFF\xFB\x90\x00", 4), 417, 75) +
                        mp3::frames(std::string("\xFF\xFB\xD0\x00", 4), 835, 25));
    lib.inSongview("", "vbr");
    lib.properties([](frmProperties& d) {
        EXPECT_EQ(d.txtBitrate, "160kbps");
        EXPECT_EQ(d.txtLength, "0:03"); // 100 x 1152 / 44100 = 2.61 s
    });
}
