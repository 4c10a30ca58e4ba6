// Properties on songs tagged by today's tools: an edit reaches the ID3v2 tag players read, changes nothing
// else, keeps an ID3v1 tag in step where there is one and adds none uninvited; refusals write nothing.

#include "dialogs/frmProperties.h"

#include "CaseName.h"
#include "CommandFixture.h"
#include "Id3v2Files.h"
#include "Mp3Tools.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"
#include "util/Duration.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test::id3v2files;
using Field = frmProperties::TagField;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRich{
    "TIT2=Old Title",
    "TPE1=Old Artist",
    "TALB=Old Album",
    "TRCK=12/14",
    "TCON=Darkwave",
    "TDRC=2015-11-20",
    "COMM:deu:=Alte Notiz",
    "TXXX:MusicBrainz Album Id=8e7b",
    "PRIV:WM/MediaClassPrimaryID=bc7d60d1",
    "APIC=20000",
    "TPE2=Band",
};

auto v2f = [](const std::string& id, const std::string& data) { return mp3::frame(2, id, data); };
auto v3f = [](const std::string& id, const std::string& data, unsigned format = 0) {
    return mp3::frame(3, id, data, format);
};
auto v4f = [](const std::string& id, const std::string& data, unsigned format = 0) {
    return mp3::frame(4, id, data, format);
};

// UTF-16 with a byte order mark: FF FE, which unsynchronisation must guard.
const std::string kArtist16 = mp3::text(1, mp3::utf16(u"\u00C4rtist", false, true));
const std::string kPriv = std::string("owner\0\xFF\xFB\x90\x00", 10);

// An ID3v1 tag as an older tagger left it beside the newer one.
const TagInfo kOldV1{"Old Title", "Old Artist", "Old Album", "2015", "Alte Notiz", 50, 12};

struct TagCase {
    const char* name;
    // Made by mutagen (version, encoding, padding, frames) when `hand` is empty.
    int version;
    int encoding;
    int padding;
    std::vector<std::string> frames;
    std::string hand; // a tag made byte by byte, for what mutagen does not write
    bool withV1;
    bool tagLibReads = true; // TagLib misreads a 2.3 extended header's size and finds no frames
};

std::vector<TagCase> tagCases() {
    const std::string footer = [] {
        std::string t = mp3::tag(4, 0x10,
                                 v4f("TIT2", mp3::text(0, "Old")) + v4f("TPE1", kArtist16) +
                                     v4f("TRCK", mp3::text(0, "12/14")) + v4f("PRIV", kPriv));
        return t + "3DI" + t.substr(3, 7);
    }();
    const std::string v22 =
        mp3::tag(2, 0,
                 v2f("TT2", mp3::text(0, "Old")) + v2f("TP1", kArtist16) + v2f("TRK", mp3::text(0, "12/14")) +
                     v2f("COM", std::string("\0eng\0a note", 11)),
                 300);
    std::vector<TagCase> cases;
    for (const bool v1 : {false, true}) {
        cases.push_back({"V23Latin1", 3, 0, 1024, kRich, "", v1});
        cases.push_back({"V24Utf8", 4, 3, 1024, kRich, "", v1});
        cases.push_back({"V23Utf16", 3, 1, 1024, kRich, "", v1});
        cases.push_back({"V24Utf16", 4, 1, 1024, kRich, "", v1});
        cases.push_back({"V23NoPadding", 3, 0, 0, kRich, "", v1});
        cases.push_back({"V24PaddingTooSmall", 4, 3, 3, kRich, "", v1});
        cases.push_back({"V22", 2, 0, 0, {}, v22, v1});
        cases.push_back(
            {"V23Unsynchronised",
             3,
             0,
             0,
             {},
             mp3::tag(3, 0x80,
                      mp3::unsynchronise(v3f("TIT2", mp3::text(0, "Old")) + v3f("TPE1", kArtist16) +
                                         v3f("TRCK", mp3::text(0, "12/14")) + v3f("PRIV", kPriv)),
                      200),
             v1});
        cases.push_back({"V24Unsynchronised",
                         4,
                         0,
                         0,
                         {},
                         mp3::tag(4, 0x80,
                                  v4f("TIT2", mp3::text(0, "Old"), 0x02) +
                                      v4f("TPE1", mp3::unsynchronise(kArtist16), 0x02) +
                                      v4f("TRCK", mp3::text(0, "12/14"), 0x02) +
                                      v4f("PRIV", mp3::unsynchronise(kPriv), 0x02),
                                  200),
                         v1});
        cases.push_back({"V23ExtendedHeader",
                         3,
                         0,
                         0,
                         {},
                         mp3::tag(3, 0x40,
                                  mp3::be(6, 4) + std::string(2, '\0') + mp3::be(200, 4) +
                                      v3f("TIT2", mp3::text(0, "Old")) + v3f("TPE1", kArtist16) +
                                      v3f("TRCK", mp3::text(0, "12/14")),
                                  200),
                         v1,
                         false});
        cases.push_back(
            {"V24ExtendedHeader",
             4,
             0,
             0,
             {},
             mp3::tag(4, 0x40,
                      mp3::syncsafe(6) + std::string("\x01\x00", 2) + v4f("TIT2", mp3::text(3, "Old")) +
                          v4f("TPE1", kArtist16) + v4f("TRCK", mp3::text(0, "12/14")),
                      200),
             v1});
        cases.push_back({"V24Footer", 4, 0, 0, {}, footer, v1});
    }
    return cases;
}

// A library on disk with one song in it, shown in songview, current and selected.
class PropertiesTags : public test::CommandFixture {
protected:
    std::string path = music + "/Jazz/song.mp3";
    SongRow* shown = nullptr;

    void SetUp() override { fs::create_directories(music + "/Jazz"); }

    // The song's file: lame's audio, the ID3v2 tag (by mutagen, or the hand-made bytes) and an ID3v1 tag
    // when asked.
    void makeSong(const TagCase& c) {
        if (c.hand.empty()) {
            spit(path, lameAudio());
            mutagenMake(path, c.version, c.encoding, c.padding, c.frames);
        } else {
            spit(path, c.hand + lameAudio());
        }
        if (c.withV1)
            writeTag(path, kOldV1);
    }

    void showSong() {
        shown = form.addItem("song.mp3", "/Jazz", form.songview, RowOptions::library(), 0, nullptr);
        ASSERT_NE(shown, nullptr);
        form.focusControl = Pane::songview;
        form.songview.setCurrent(shown);
        form.songview.setSelected(shown, true);
    }

    void properties(const std::function<void(frmProperties&)>& script) {
        platform.onProperties = script;
        form.itemproperties_Click();
        EXPECT_EQ(platform.propertiesShown, 1);
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : platform.boxes)
            out.push_back(b.text);
        return out;
    }
};

// The file's bytes between the ID3v2 tag and an ID3v1 tag: the audio.
std::string audioOf(const std::string& bytes, bool withV1) {
    const auto tag = static_cast<std::size_t>(id3v2Size(bytes));
    return bytes.substr(tag, bytes.size() - tag - (withV1 ? 128 : 0));
}

std::vector<std::string> without(const std::vector<std::string>& dump, const std::string& prefix) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < dump.size(); ++i) // the first line is the version
        if (dump[i].rfind(prefix, 0) != 0)
            out.push_back(dump[i]);
    return out;
}

std::string utf8(const TagLib::String& s) {
    return s.to8Bit(true);
}

class TitleEdits : public PropertiesTags, public testing::WithParamInterface<TagCase> {};

// A changed title shows in mutagen, TagLib and this program's reader; every other frame, the audio and
// the version stay (2.2 becomes 2.3); an ID3v1 tag that was there takes the title too, none is added.
TEST_P(TitleEdits, ReachTheTagPlayersRead) {
    const TagCase& c = GetParam();
    makeSong(c);
    showSong();
    const std::string before = slurp(path);
    const std::vector<std::string> dumpBefore = mutagenDump(path);
    const std::string title = "Caf\u00E9 Noir";

    properties([&](frmProperties& d) {
        EXPECT_TRUE(d.hasId3v2());
        EXPECT_TRUE(d.tagFieldsEnabled);
        EXPECT_EQ(d.Check1, c.withV1);
        EXPECT_EQ(d.txtName2, c.frames.empty() ? "Old" : "Old Title") << "the ID3v2 values show";
        EXPECT_EQ(d.txtTrack2, "12");
        d.tagField_Change(Field::Name, title);
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});

    const std::string after = slurp(path);
    EXPECT_TRUE(audioOf(after, c.withV1) == audioOf(before, c.withV1)) << "the audio is the same";
    const std::vector<std::string> dumpAfter = mutagenDump(path);
    ASSERT_FALSE(dumpAfter.empty());
    EXPECT_EQ(dumpAfter[0], c.version == 2 ? "v2.3" : dumpBefore[0]);
    EXPECT_EQ(without(dumpAfter, "TIT2="), without(dumpBefore, "TIT2="));
    EXPECT_NE(std::find(dumpAfter.begin(), dumpAfter.end(), "TIT2=" + title), dumpAfter.end())
        << testing::PrintToString(dumpAfter);

    Id3v2Tag ours;
    ASSERT_TRUE(readId3v2(path, ours));
    EXPECT_EQ(ours.title, title);
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.hasID3v2Tag());
    if (c.tagLibReads) {
        EXPECT_EQ(utf8(file.ID3v2Tag()->title()), title);
    }
    EXPECT_EQ(file.hasID3v1Tag(), c.withV1);

    TagInfo v1;
    ASSERT_EQ(readTag(path, v1), c.withV1) << "no ID3v1 tag is added";
    if (c.withV1) {
        EXPECT_EQ(v1.title, title);
        EXPECT_EQ(utf8(file.ID3v1Tag()->title()), title);
        EXPECT_EQ(v1.artist, kOldV1.artist);
        EXPECT_EQ(v1.album, kOldV1.album);
        EXPECT_EQ(v1.comment, kOldV1.comment);
        EXPECT_EQ(v1.genre, kOldV1.genre);
        EXPECT_EQ(v1.track, kOldV1.track);
    } else {
        EXPECT_EQ(after.size() - static_cast<std::size_t>(id3v2Size(after)),
                  before.size() - static_cast<std::size_t>(id3v2Size(before)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TitleEdits, testing::ValuesIn(tagCases()), [](const auto& param) {
    return std::string(param.param.name) + (param.param.withV1 ? "WithV1" : "");
});

// The Track field shows the track number; "12/14" stays when only the title changes, and a new number
// keeps the total in the ID3v2 tag and goes into the ID3v1 track byte.
TEST_F(PropertiesTags, TrackKeepsItsTotal) {
    for (const char* typed : {"", "3"}) {
        platform.boxes.clear();
        platform.propertiesShown = 0;
        makeSong({"Rich", 3, 0, 512, kRich, "", true});
        if (!shown)
            showSong();
        properties([&](frmProperties& d) {
            EXPECT_EQ(d.txtTrack2, "12");
            if (*typed)
                d.tagField_Change(Field::Track, typed);
            else
                d.tagField_Change(Field::Name, "Other");
            EXPECT_TRUE(d.tagChanged);
            d.cmdOK_Click();
        });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        const std::vector<std::string> dump = mutagenDump(path);
        const std::string trck = *typed ? "TRCK=3/14" : "TRCK=12/14";
        EXPECT_NE(std::find(dump.begin(), dump.end(), trck), dump.end()) << testing::PrintToString(dump);
        TagInfo v1;
        ASSERT_TRUE(readTag(path, v1));
        EXPECT_EQ(v1.track, *typed ? 3 : 12);
        TagLib::MPEG::File file(path.c_str());
        EXPECT_EQ(file.ID3v2Tag()->track(), *typed ? 3u : 12u);
    }
}

// A song with an ID3v2 tag but no ID3v1 tag opens with the box unticked and the fields enabled: an edit
// reaches the ID3v2 tag, and still no ID3v1 tag is added.
TEST_F(PropertiesTags, Id3v2AloneEnablesTheFields) {
    makeSong({"Rich", 4, 3, 512, kRich, "", false});
    showSong();
    const std::size_t size = fs::file_size(path);
    properties([&](frmProperties& d) {
        EXPECT_FALSE(d.Check1);
        EXPECT_TRUE(d.tagFieldsEnabled);
        d.Check1_Click(true);
        d.Check1_Click(false);
        EXPECT_TRUE(d.tagFieldsEnabled);
        d.tagField_Change(Field::Artist, "New Artist");
        d.comboGenre_Click(80);
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const std::vector<std::string> dump = mutagenDump(path);
    for (const char* line : {"TPE1=New Artist", "TCON=Folk", "TIT2=Old Title", "TDRC=2015-11-20"})
        EXPECT_NE(std::find(dump.begin(), dump.end(), line), dump.end()) << line;
    TagInfo v1;
    EXPECT_FALSE(readTag(path, v1));
    EXPECT_EQ(fs::file_size(path), size);
}

// Unticking the box on a song with both tags removes the ID3v1 tag only; the ID3v2 tag takes the edit.
TEST_F(PropertiesTags, UntickingRemovesOnlyTheId3v1Tag) {
    makeSong({"Rich", 3, 1, 512, kRich, "", true});
    showSong();
    properties([&](frmProperties& d) {
        d.Check1_Click(false);
        d.tagField_Change(Field::Album, "New Album");
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    TagInfo v1;
    EXPECT_FALSE(readTag(path, v1));
    Id3v2Tag v2;
    ASSERT_TRUE(readId3v2(path, v2));
    EXPECT_EQ(v2.album, "New Album");
    EXPECT_EQ(v2.title, "Old Title");
}

struct RefusalCase {
    const char* name;
    bool withV2;
    bool withV1;
    Field field;
    std::string typed;
    std::string message;
    bool v2Takes; // the ID3v2 tag shows the typed text afterwards
};

class Refusals : public PropertiesTags, public testing::WithParamInterface<RefusalCase> {};

// A changed field the ID3v1 tag cannot keep is found before anything is written: without an ID3v2 tag
// nothing changes; with one, the ID3v2 tag takes it and the ID3v1 tag stays as it was; one message says
// which, naming the character and the field.
TEST_P(Refusals, NameTheCharacterAndTheField) {
    const RefusalCase& c = GetParam();
    spit(path, lameAudio());
    if (c.withV2)
        mutagenMake(path, 3, 0, 512, {"TIT2=Old Title", "TALB=Old Album", "APIC=3000"});
    if (c.withV1)
        writeTag(path, kOldV1);
    showSong();
    const std::string before = slurp(path);
    properties([&](frmProperties& d) {
        if (!c.withV1)
            d.Check1_Click(true);
        d.tagField_Change(c.field, c.typed);
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
    const std::string after = slurp(path);
    if (!c.v2Takes) {
        EXPECT_TRUE(after == before) << "no byte changed";
        return;
    }
    EXPECT_TRUE(after.substr(after.size() - 128) == before.substr(before.size() - 128))
        << "the ID3v1 tag stays";
    Id3v2Tag v2;
    ASSERT_TRUE(readId3v2(path, v2));
    EXPECT_EQ(c.field == Field::Album ? v2.album : v2.title, c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    testing::Values(
        RefusalCase{
            "NoId3v2NotInTheCodePage", false, true, Field::Album, "Tschaikowski \u0427",
            "The Album field holds the character '\u0427', which an ID3v1 tag cannot hold.  Nothing was "
            "changed.",
            false},
        RefusalCase{
            "NoId3v2ReadsAsUtf8", false, true, Field::Name, "CAF\u00C9\u2019S",
            "The Name field holds the character '\u00C9', whose bytes in an ID3v1 tag would read back as "
            "other text.  Nothing was changed.",
            false},
        RefusalCase{
            "NewId3v1NotInTheCodePage", false, false, Field::Album, "\u65E5\u672C",
            "The Album field holds the character '\u65E5', which an ID3v1 tag cannot hold.  Nothing was "
            "changed.",
            false},
        RefusalCase{
            "BothTagsId3v2Takes", true, true, Field::Album, "Tschaikowski \u0427",
            "The Album field holds the character '\u0427', which an ID3v1 tag cannot hold.  The change "
            "was saved in the song's ID3v2 tag, which players read first; its ID3v1 tag was left as it "
            "was.",
            true},
        RefusalCase{"Id3v2AloneTickedId3v2Takes", true, false, Field::Name, "Keys \U0001F3B9",
                    "The Name field holds the character '\U0001F3B9', which an ID3v1 tag cannot hold.  The "
                    "change was saved in the song's ID3v2 tag, which players read first; no ID3v1 tag was "
                    "added.",
                    true}),
    test::CaseName());

// Ticking the box on a song whose ID3v2 artist the ID3v1 tag cannot hold adds no tag, and says that the
// ID3v2 tag holds the text already.
TEST_F(PropertiesTags, ProposedTextTheId3v1TagCannotHold) {
    spit(path, lameAudio());
    mutagenMake(path, 4, 3, 512, {"TPE1=\u5742\u672C\u9F8D\u4E00"});
    showSong();
    const std::string before = slurp(path);
    properties([&](frmProperties& d) {
        EXPECT_EQ(d.txtArtist2, "\u5742\u672C\u9F8D\u4E00");
        d.Check1_Click(true);
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "The Artist field holds the character '\u5742', which an ID3v1 tag cannot hold.  "
                  "The song's ID3v2 tag, which players read first, holds it already; no ID3v1 tag "
                  "was added."});
    EXPECT_TRUE(slurp(path) == before);
}

// Another program's tag edit made while the dialog was open stands: OK writes neither tag.
TEST_F(PropertiesTags, ChangedOutsideWritesNothing) {
    makeSong({"Rich", 4, 3, 512, kRich, "", true});
    showSong();
    std::string theirs;
    properties([&](frmProperties& d) {
        mutagenMake(path, 4, 3, 512, {"TIT2=Theirs"});
        writeTag(path, kOldV1);
        theirs = slurp(path);
        d.tagField_Change(Field::Name, "Mine");
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "The song '" + path +
                              "' was changed by another program after its properties were read.  Nothing was "
                              "changed.\r\rOpen its properties again to see it as it is now."});
    EXPECT_TRUE(slurp(path) == theirs);
}

// A 2.2 tag that is compressed is one the writer cannot rewrite: nothing is written to either tag.
TEST_F(PropertiesTags, TagItCannotRewrite) {
    spit(path, mp3::tag(2, 0x40, v2f("TT2", mp3::text(0, "Old"))) + lameAudio());
    writeTag(path, kOldV1);
    showSong();
    const std::string before = slurp(path);
    properties([&](frmProperties& d) {
        ASSERT_TRUE(d.hasId3v2());
        d.tagField_Change(Field::Name, "New");
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"The ID3v2 tag of '" + path +
                                                   "' is of a kind Tunedeck cannot rewrite.  Nothing was "
                                                   "changed."});
    EXPECT_TRUE(slurp(path) == before);
}

// A song file gone while the dialog was open: the tag routine's message, and that neither tag changed.
TEST_F(PropertiesTags, VanishedFileNamesBothTags) {
    makeSong({"Rich", 3, 0, 512, kRich, "", true});
    showSong();
    properties([&](frmProperties& d) {
        fs::remove(path);
        d.tagField_Change(Field::Name, "New");
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "An error occured saving the ID3 Tag of '" + path +
                              "'.  Please make sure this file exists and is not open (ie not playing).\r\r"
                              "Neither of its tags was changed."});
    EXPECT_FALSE(fs::exists(path));
}

// When the ID3v2 tag was written in place but the ID3v1 tag cannot be added (the file may not grow), the
// message says which was saved and which not.
TEST_F(PropertiesTags, Id3v1FailsAfterId3v2) {
    makeSong({"Rich", 3, 0, 512, kRich, "", false});
    showSong();
    properties([&](frmProperties& d) {
        d.Check1_Click(true);
        d.tagField_Change(Field::Name, "New");
        // The file may not grow: the in-place ID3v2 write fits, the appended ID3v1 tag does not.
        const auto old = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(fs::file_size(path));
        ::setrlimit(RLIMIT_FSIZE, &limit);
        d.cmdOK_Click();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "An error occured saving the ID3 Tag of '" + path +
                              "'.  Please make sure this file exists and is not open (ie not playing).\r\r"
                              "Its ID3v2 tag was saved, but its ID3v1 tag was not changed."});
    Id3v2Tag v2;
    ASSERT_TRUE(readId3v2(path, v2));
    EXPECT_EQ(v2.title, "New");
    TagInfo v1;
    EXPECT_FALSE(readTag(path, v1));
}

// An ID3v1 field the user left alone keeps the bytes another tagger wrote, even where this program could
// not write them again: UTF-8 text, Windows-1252 bytes that read as UTF-8, bytes after a zero.
TEST_F(PropertiesTags, UntouchedId3v1FieldsKeepTheirBytes) {
    auto field = [](std::string bytes, std::size_t width) {
        bytes.resize(width, '\0');
        return bytes;
    };
    const std::string block = "TAG" + field("Old\0junk", 30) + field("Old Artist", 30) +
                              field("\xD0\xA7\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB0", 30) + "2015" +
                              field("CAF\xC9\x92S", 28) + std::string("\0\x07\x08", 3);
    ASSERT_EQ(block.size(), 128u);
    spit(path, lameAudio() + block);
    showSong();
    properties([&](frmProperties& d) {
        EXPECT_EQ(d.txtAlbum2, "\u0427\u0430\u0439\u043A\u0430");
        d.tagField_Change(Field::Artist, "New Artist");
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const std::string after = slurp(path);
    ASSERT_EQ(after.size(), lameAudio().size() + 128);
    const std::string written = after.substr(lameAudio().size());
    EXPECT_TRUE(written.substr(0, 33) == block.substr(0, 33)) << "the title";
    EXPECT_TRUE(written.substr(63) == block.substr(63)) << "album, year, comment, track and genre";
    TagInfo v1;
    ASSERT_TRUE(readTag(path, v1));
    EXPECT_EQ(v1.artist, "New Artist");
}

// A track number added to an ID3v1.0 tag cuts into its comment, which must then be written anew: a
// comment the tag cannot hold so is named, and nothing is written.
TEST_F(PropertiesTags, TrackAddedRewritesTheComment) {
    std::string block = "TAG" + std::string(30, ' ') + std::string(30, ' ') + std::string(30, ' ') + "2015" +
                        "\xD0\xA7\xD0\xB0\xD0\xB9" + std::string(24, ' ') + '\x08';
    ASSERT_EQ(block.size(), 128u);
    spit(path, lameAudio() + block);
    showSong();
    const std::string before = slurp(path);
    properties([&](frmProperties& d) {
        EXPECT_EQ(d.txtTrack2, "");
        d.tagField_Change(Field::Track, "5");
        d.cmdOK_Click();
    });
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"The Comments field holds the character '\u0427', which an "
                                       "ID3v1 tag cannot hold.  Nothing was changed."});
    EXPECT_TRUE(slurp(path) == before);
}

// A VBR file without a VBR header shows the True Length a decoder plays, `mpg123 -t`'s.
TEST_F(PropertiesTags, TrueLengthOfAVbrFileWithoutHeader) {
    test::TempDir work;
    mp3::writeWav(work.file("in.wav"), 9, 44100, 2);
    mp3::runOk({"lame", "--quiet", "-V", "2", "-t", work.file("in.wav"), path});
    const mp3::Decoded decoded = mp3::mpg123(path);
    ASSERT_GT(decoded.seconds, 8);
    showSong();
    properties([&](frmProperties& d) { EXPECT_EQ(d.txtLength, durationText(decoded.seconds)); });
}

// An edit made through one list shows at once in the other list's row of the same song, either way.
TEST_F(PropertiesTags, BothListsFollowTheEdit) {
    form.settings.useTag = true;
    makeSong({"Rich", 3, 0, 512, kRich, "", true});
    build();
    click(folderNode("/Jazz"));
    SongRow* lower = row(form.songview2, "song");
    SongRow* upper = row(form.songview, "song");
    ASSERT_TRUE(lower && upper);
    ASSERT_EQ(upper->subItem(1), "Old Artist");
    for (const bool fromLower : {false, true}) {
        const std::string artist = fromLower ? "Lower Artist" : "Upper Artist";
        ListView& list = fromLower ? form.songview2 : form.songview;
        focus(fromLower ? Pane::songview2 : Pane::songview);
        list.setCurrent(fromLower ? lower : upper);
        list.setSelected(fromLower ? lower : upper, true);
        platform.propertiesShown = 0;
        properties([&](frmProperties& d) {
            d.tagField_Change(Field::Artist, artist);
            d.cmdOK_Click();
        });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        EXPECT_EQ(upper->subItem(1), artist);
        EXPECT_EQ(lower->subItem(2), artist);
        EXPECT_EQ(lower->subItem(1), "001") << "the row keeps its number";
    }
}

} // namespace

namespace {

// The disk refuses the flushes from the `refusedFrom`th on (counted from 1) while this stands.
int flushesSeen = 0;
int refusedFrom = 0;
int countedFlush(int fd) {
    if (++flushesSeen >= refusedFrom) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

struct FlushRefusal {
    const char* name;
    int refusedFrom; // 1: the ID3v2 tag's flush; 2: the ID3v1 tag's, after the ID3v2 tag's went through
    bool untick;     // the ID3v1 tag removed rather than written
    std::string message;
};

class FlushRefusals : public PropertiesTags, public testing::WithParamInterface<FlushRefusal> {};

// A tag written whose flush the disk refused is told as written but not confirmed, each tag as it is.
TEST_P(FlushRefusals, SayWhichTagMayNotBeSaved) {
    const FlushRefusal& c = GetParam();
    makeSong({"Rich", 3, 0, 512, kRich, "", true});
    showSong();
    properties([&](frmProperties& d) {
        if (c.untick)
            d.Check1_Click(false);
        d.tagField_Change(Field::Name, "New");
        flushesSeen = 0;
        refusedFrom = c.refusedFrom;
        setFlushCall(countedFlush);
        d.cmdOK_Click();
        setFlushCall(nullptr);
    });
    std::string expected = c.message;
    for (std::size_t at; (at = expected.find("{file}")) != std::string::npos;)
        expected.replace(at, 6, path);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{expected});
    Id3v2Tag v2;
    ASSERT_TRUE(readId3v2(path, v2));
    EXPECT_EQ(v2.title, "New"); // in the file as every reader sees it
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlushRefusals,
    testing::Values(
        FlushRefusal{
            "Id3v2", 1, false,
            "An error occured saving the ID3 Tag of '{file}': its ID3v2 tag was written, but the disk "
            "did not confirm it, so it may not be saved.\r\rIts ID3v1 tag was not changed."},
        FlushRefusal{
            "Id3v1AfterId3v2", 2, false,
            "An error occured saving the ID3 Tag of '{file}': the tag was written, but the disk did not "
            "confirm it, so it may not be saved.  Please make sure this file exists and is not open (ie "
            "not playing).\r\rIts ID3v2 tag was saved."},
        FlushRefusal{
            "Id3v1RemovedAfterId3v2", 2, true,
            "An error occured removing the ID3 Tag from '{file}': the tag was marked removed, but the "
            "disk did not confirm it, so it may still be there.  Please make sure this file exists and "
            "is not open (ie not playing).\r\rIts ID3v2 tag was saved."}),
    test::CaseName());

} // namespace
