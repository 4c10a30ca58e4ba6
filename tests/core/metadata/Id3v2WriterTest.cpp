// The ID3v2 writer on files made by the real encoder and tagger, read back by mutagen, TagLib and this
// program's own reader: the changed fields show, every other frame and the audio keep their bytes.

#include "metadata/Id3v2Writer.h"
#include "CaseName.h"
#include "Id3v2Files.h"
#include "Mp3Tools.h"
#include "TempDir.h"
#include "metadata/Genres.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "platform/AppError.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>
#include <thread>

using namespace tunedeck;
namespace mp3 = tunedeck::test::mp3;
using namespace tunedeck::test::id3v2files;

namespace {

using tunedeck::test::CaseName;

// Searching backwards from position 0 can match only at the start, so this is a prefix test. That
// is what makes "COMM::" cover a comment without a description but not "COMM:iTunNORM:eng".
bool startsWithAny(const std::string& line, const std::vector<std::string>& ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return line.rfind(id, 0) == 0; });
}

// One edit of a song tagged by mutagen. The first fields make the file, the edit is applied, and
// the remaining ones say what the readers must find and how the writer must have gone about it.
struct WriteCase {
    const char* name;
    int version;
    // The text encoding the frames are made with: 0 is Latin-1, 1 UTF-16, 3 UTF-8.
    int encoding;
    // Bytes of room after the last frame. Together with the change in length this decides between
    // writing in place and rewriting the file.
    int padding;
    std::vector<std::string> frames; // as id3v2-tags.py makes them
    Id3v2Edit edit;
    std::vector<std::string> shows;   // lines mutagen reads afterwards
    // Used in two ways: whole as prefixes of mutagen's lines, and cut to four letters as frame ids
    // in the file. An id missing here makes its frame count as one that must not change.
    std::vector<std::string> changes; // the frame ids the edit may change (mutagen's and the file's)
    Id3v2Written how;
    // With -1 the encoding is not checked.
    int newEncoding = -1; // of the title frame afterwards, where it matters
};

// Sets the title alone. A field that is not set is left as it is in the tag, whereas an empty text
// is a request: titled("") removes the title frame.
Id3v2Edit titled(std::string title) {
    Id3v2Edit e;
    e.title = std::move(title);
    return e;
}

// A tag with something to lose in nearly each frame. The track has a total and the date a month
// and day that must survive a new number or year, the plain comment is German, a second comment
// has a description, and the private, picture and user frames are not the writer's business.
const std::vector<std::string> kRich{
    "TIT2=Old Title",
    "TPE1=Old Artist",
    "TALB=Old Album",
    "TRCK=12/14",
    "TCON=Darkwave",
    "TDRC=2015-11-20",
    "COMM:deu:=Alte Notiz",
    "COMM:eng:iTunNORM= 0000031C 00000300",
    "TXXX:MusicBrainz Album Id=8e7b",
    "PRIV:WM/MediaClassPrimaryID=bc7d60d1",
    "APIC=20000",
    "TPE2=Band",
    "TSSE=Lavf58",
};

// Sets each field that the test below compares. Track 3 turns "12/14" into "3/14", and year 2016
// turns "2015-11-20" into "2016-11-20", so the parts the edit does not name stay.
Id3v2Edit everything() {
    Id3v2Edit e;
    e.title = "Nouveau Titre";
    e.artist = "Bj\u00F6rk";
    e.album = "Homogenic";
    e.year = "2016";
    e.comment = "Une note";
    e.genre = "Folk";
    e.track = 3;
    return e;
}

// The year stands here twice because mutagen shows it as TDRC for both versions, while the frame
// in a 2.3 file is TYER. "COMM::" names the plain comment only, so mutagen's line for the
// described one is still compared.
const std::vector<std::string> kEverything{"TIT2", "TPE1", "TALB", "TDRC", "TYER", "COMM::", "TCON", "TRCK"};

// One instance for each row of the table below. The test makes its own song in its own folder, so
// cases do not depend on each other.
class Id3v2Writes : public testing::TestWithParam<WriteCase> {};

// The edit shows in mutagen, TagLib and this program's reader; every frame it does not name keeps its
// bytes, and the audio after the tag is the same, whether the tag was written in place or the file anew.
TEST_P(Id3v2Writes, ChangeOnlyWhatTheyName) {
    const WriteCase& c = GetParam();
    test::TempDir dir;
    // The mode and owner set next differ from what a new file would get, so a rewrite that
    // replaced the file without carrying them over would be caught. Giving a file to another user
    // needs privileges; without them the assertion ends the test.
    const std::string path = taggedSong(dir, c.version, c.encoding, c.padding, c.frames);
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(::chown(path.c_str(), 1234, 2345), 0);
    // The bytes and mutagen's view of them are taken before the edit, as the reference for what
    // must stay.
    const std::string before = slurp(path);
    const std::vector<std::string> dumpBefore = mutagenDump(path);

    EXPECT_EQ(writeId3v2Fields(path, c.edit), c.how);
    const std::string after = slurp(path);
    // Both sizes count the header and the padding, so they are also the offsets at which the audio
    // begins in the old and the new file.
    const long long oldTag = id3v2Size(before), newTag = id3v2Size(after);
    ASSERT_GT(newTag, 0);
    // Compares everything from the end of the tag to the end of the file. After a rewrite the
    // audio sits at another offset, which is why each side is cut at its own tag size.
    EXPECT_EQ(after.substr(static_cast<std::size_t>(newTag)),
              before.substr(static_cast<std::size_t>(oldTag)));
    EXPECT_EQ(after[3], before[3]) << "the version stays";
    // In place means that the tag takes exactly the room it had: a shorter title leaves more
    // padding, and the audio does not move.
    if (c.how == Id3v2Written::InPlace) {
        EXPECT_EQ(newTag, oldTag);
    }
    // A rewrite must leave fresh room, so that the next edits fit in place. The bound is half the
    // padding constant, which leaves the writer some freedom in the exact size.
    if (c.how == Id3v2Written::Rewritten) {
        EXPECT_GE(newTag - oldTag, kFreshPadding / 2);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits that stat returns along with the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);

    // The frames the edit does not name, byte for byte and in their order.
    auto untouched = [&](const std::string& file) {
        std::vector<std::string> out;
        // Cuts the names to the four letters a frame id has in the file: "COMM::" becomes "COMM".
        // Here the described comment is therefore left out too, and the comparison of mutagen's
        // lines below has to cover it.
        std::vector<std::string> ids;
        for (const std::string& change : c.changes)
            ids.push_back(change.substr(0, 4));
        for (const auto& [id, bytes] : rawFrames(file))
            if (!startsWithAny(id, ids))
                out.push_back(bytes);
        return out;
    };
    // Compares lists, so a frame that was lost, doubled or moved fails as well as one with altered
    // bytes.
    EXPECT_EQ(untouched(after), untouched(before));
    const auto frames = rawFrames(after);
    if (c.newEncoding >= 0) {
        const auto title =
            std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.first == "TIT2"; });
        // Without this, a missing title frame would have the next line read past the list's end.
        ASSERT_NE(title, frames.end());
        // The raw frame begins with its ten-byte header, so byte 10 is the first of its data, the
        // encoding number.
        EXPECT_EQ(title->second[10], static_cast<char>(c.newEncoding));
    }

    // mutagen: the same lines, but for the changed ones, which read as asked.
    const std::vector<std::string> dumpAfter = mutagenDump(path);
    // Drops the lines the edit may change. The first line of the dump is the tag's version, so
    // that is compared here as well.
    auto kept = [&](const std::vector<std::string>& dump) {
        std::vector<std::string> out;
        for (const std::string& line : dump)
            if (!startsWithAny(line, c.changes))
                out.push_back(line);
        return out;
    };
    EXPECT_EQ(kept(dumpAfter), kept(dumpBefore));
    // Each line must appear exactly as given. The dump is printed on failure, since a bare "not
    // found" would not tell what mutagen read instead.
    for (const std::string& line : c.shows)
        EXPECT_NE(std::find(dumpAfter.begin(), dumpAfter.end(), line), dumpAfter.end())
            << line << " not among:\n"
            << testing::PrintToString(dumpAfter);

    // TagLib and this program's reader.
    Id3v2Tag ours;
    // The program's own reader must succeed before its fields are compared one by one below, each
    // only when the edit sets it.
    ASSERT_TRUE(readId3v2(path, ours));
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.hasID3v2Tag());
    const TagLib::ID3v2::Tag& theirs = *file.ID3v2Tag();
    const auto utf8 = [](const TagLib::String& s) { return s.to8Bit(true); };
    if (c.edit.title) {
        EXPECT_EQ(utf8(theirs.title()), *c.edit.title);
        EXPECT_EQ(ours.title, *c.edit.title);
    }
    if (c.edit.artist) {
        EXPECT_EQ(utf8(theirs.artist()), *c.edit.artist);
        EXPECT_EQ(ours.artist, *c.edit.artist);
    }
    if (c.edit.album) {
        EXPECT_EQ(utf8(theirs.album()), *c.edit.album);
        EXPECT_EQ(ours.album, *c.edit.album);
    }
    // Checked in our own reader only; for the other readers the line from mutagen stands in.
    if (c.edit.comment) {
        EXPECT_EQ(ours.comment, *c.edit.comment);
    }
    // TagLib gives the year as a number, so an empty year has no text to compare with and is
    // passed over.
    if (c.edit.year && !c.edit.year->empty()) {
        EXPECT_EQ(std::to_string(theirs.year()), *c.edit.year);
        EXPECT_EQ(ours.year, *c.edit.year);
    }
    if (c.edit.track) {
        // Both readers give the number before the slash, so "3/14" counts as 3 here; that the
        // total is still there shows in mutagen's line.
        EXPECT_EQ(theirs.track(), static_cast<unsigned>(*c.edit.track));
        EXPECT_EQ(ours.track, *c.edit.track);
    }
    if (c.edit.genre) {
        // TagLib turns a genre number into its name, so this holds only if the edit itself carries
        // the name.
        EXPECT_EQ(utf8(theirs.genre()), *c.edit.genre);
    }

    // The same edit again finds nothing to change and writes nothing.
    EXPECT_EQ(writeId3v2Fields(path, c.edit), Id3v2Written::Unchanged);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both songs, binary data and all,
    // on failure.
    EXPECT_TRUE(slurp(path) == after);
}

// A title keeps the encoding of its frame as long as that can hold the text; otherwise Latin-1
// gives way to UTF-16 in 2.3 and to UTF-8 in 2.4. The padding is chosen with the lengths: "New
// Title" is as long as "Old Title" and fits with no padding at all, "Old" is shorter and leaves
// room, and 40 letters in UTF-16 need 62 bytes more than the old nine, which 8 bytes of padding
// cannot give.
INSTANTIATE_TEST_SUITE_P(
    Table, Id3v2Writes,
    testing::Values(WriteCase{"V23Latin1Title",
                              3,
                              0,
                              1024,
                              kRich,
                              titled("New Title"),
                              {"TIT2=New Title"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              0},
                    WriteCase{"V24Utf8Everything",
                              4,
                              3,
                              1024,
                              kRich,
                              everything(),
                              {"TIT2=Nouveau Titre", "TPE1=Bj\u00F6rk", "TALB=Homogenic", "TDRC=2016-11-20",
                               "COMM::deu=deu||Une note", "TCON=Folk", "TRCK=3/14"},
                              kEverything,
                              Id3v2Written::InPlace,
                              3},
                    WriteCase{"V23Utf16Everything",
                              3,
                              1,
                              1024,
                              kRich,
                              everything(),
                              {"TIT2=Nouveau Titre", "TPE1=Bj\u00F6rk", "TDRC=2016-11-20",
                               "COMM::deu=deu||Une note", "TCON=Folk", "TRCK=3/14"},
                              kEverything,
                              Id3v2Written::InPlace,
                              1},
                    WriteCase{"V23Latin1TakesUtf16",
                              3,
                              0,
                              1024,
                              kRich,
                              titled("\u65E5\u672C\u8A9E \u2603"),
                              {"TIT2=\u65E5\u672C\u8A9E \u2603"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              1},
                    WriteCase{"V24Latin1TakesUtf8",
                              4,
                              0,
                              1024,
                              kRich,
                              titled("\u03A9mega \U0001F3B9"),
                              {"TIT2=\u03A9mega \U0001F3B9"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              3},
                    WriteCase{"V24Latin1KeepsLatin1",
                              4,
                              0,
                              1024,
                              kRich,
                              titled("Caf\u00E9"),
                              {"TIT2=Caf\u00E9"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              0},
                    // Windows-1252's own characters (80..9F) read as controls elsewhere: not Latin-1.
                    WriteCase{"V23Latin1EuroTakesUtf16",
                              3,
                              0,
                              1024,
                              kRich,
                              titled("5 \u20AC"),
                              {"TIT2=5 \u20AC"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              1},
                    WriteCase{"V23NoPaddingGrows",
                              3,
                              0,
                              0,
                              kRich,
                              titled("A longer title than the old one"),
                              {"TIT2=A longer title than the old one"},
                              {"TIT2"},
                              Id3v2Written::Rewritten,
                              0},
                    WriteCase{"V24TooLittlePaddingGrows",
                              4,
                              1,
                              8,
                              kRich,
                              titled(std::string(40, 'x')),
                              {"TIT2=" + std::string(40, 'x')},
                              {"TIT2"},
                              Id3v2Written::Rewritten,
                              1},
                    WriteCase{"V23NoPaddingShrinksInPlace",
                              3,
                              0,
                              0,
                              kRich,
                              titled("Old"),
                              {"TIT2=Old"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              0},
                    WriteCase{"V24ExactFitInPlace",
                              4,
                              0,
                              0,
                              kRich,
                              titled("New Title"),
                              {"TIT2=New Title"},
                              {"TIT2"},
                              Id3v2Written::InPlace,
                              0},
                    WriteCase{
                        "NewFramesWhereNone",
                        4,
                        3,
                        256,
                        {"TXXX:note=x", "APIC=3000"},
                        everything(),
                        {"TIT2=Nouveau Titre", "TDRC=2016", "COMM::eng=eng||Une note", "TCON=Folk", "TRCK=3"},
                        kEverything,
                        Id3v2Written::InPlace,
                        0},
                    WriteCase{"V23TrackWithoutTotal",
                              3,
                              0,
                              512,
                              {"TRCK=7", "TIT2=t"},
                              [] {
                                  // The old "7" has no total, so none may appear: the result is
                                  // "8", without a slash.
                                  Id3v2Edit e;
                                  e.track = 8;
                                  return e;
                              }(),
                              {"TRCK=8"},
                              {"TRCK"},
                              Id3v2Written::InPlace},
                    WriteCase{"V23YearFrame",
                              3,
                              0,
                              512,
                              {"TYER=1997", "TIT2=t"},
                              [] {
                                  // The frame in the file is TYER while mutagen shows TDRC, so the
                                  // case expects a TDRC line and allows both ids to change.
                                  Id3v2Edit e;
                                  e.year = "1998";
                                  return e;
                              }(),
                              {"TDRC=1998"},
                              {"TYER", "TDRC"},
                              Id3v2Written::InPlace},
                    // A described comment holds another program's data: a plain one is added beside it.
                    WriteCase{"DescribedCommentStays",
                              4,
                              0,
                              512,
                              {"COMM:eng:iTunNORM= 0000031C", "TIT2=t"},
                              [] {
                                  // The tag has a comment, but only a described one. Overwriting
                                  // it would destroy the volume data it holds, so afterwards both
                                  // lines must be there.
                                  Id3v2Edit e;
                                  e.comment = "Mine";
                                  return e;
                              }(),
                              {"COMM::eng=eng||Mine", "COMM:iTunNORM:eng=eng|iTunNORM| 0000031C"},
                              {"COMM::"},
                              Id3v2Written::InPlace},
                    WriteCase{"GenreNumberBecomesName",
                              3,
                              0,
                              512,
                              {"TCON=(17)", "TIT2=t"},
                              [] {
                                  // Number 80 goes in as the text "Folk". The old frame held
                                  // "(17)", so this also replaces a number by a name.
                                  Id3v2Edit e;
                                  e.genre = id3v2GenreText(80);
                                  return e;
                              }(),
                              {"TCON=Folk"},
                              {"TCON"},
                              Id3v2Written::InPlace},
                    WriteCase{"TitleRemoved",
                              4,
                              3,
                              512,
                              {"TIT2=Gone", "TPE1=Stays"},
                              titled(""),
                              {"TPE1=Stays"},
                              {"TIT2"},
                              Id3v2Written::InPlace}),
    CaseName());

// A title the tag already holds changes nothing: not a byte is written.
TEST(Id3v2Writer, SameValueWritesNothing) {
    test::TempDir dir;
    const std::string path = taggedSong(dir, 3, 1, 100, kRich);
    const std::string before = slurp(path);
    // The tag is in UTF-16 and the edit in UTF-8, so the values must be compared as text and not
    // as bytes.
    EXPECT_EQ(writeId3v2Fields(path, titled("Old Title")), Id3v2Written::Unchanged);
    // An edit that sets no field must take the same way out.
    EXPECT_EQ(writeId3v2Fields(path, Id3v2Edit{}), Id3v2Written::Unchanged);
    EXPECT_TRUE(slurp(path) == before);
}

// A 2.2 tag is left as it is when the edit changes nothing in it.
TEST(Id3v2Writer, UnchangedV22StaysV22) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    // Built by hand, as a 2.2 tag with three-letter ids. A real change would turn it into 2.3,
    // which the table of handmade tags shows; an edit with the title it already has must not set
    // that off.
    const std::string tag = mp3::tag(2, 0, mp3::frame(2, "TT2", mp3::text(0, "Same")), 64);
    spit(path, tag + lameAudio());
    EXPECT_EQ(writeId3v2Fields(path, titled("Same")), Id3v2Written::Unchanged);
    EXPECT_TRUE(slurp(path) == tag + lameAudio());
}

// A file without an ID3v2 tag gets none: the writer leaves it alone and says so.
TEST(Id3v2Writer, FileWithoutTagIsLeftAlone) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    spit(path, lameAudio());
    // NoTag is an answer and not an error: nothing is thrown, and the caller can tell it from
    // Unchanged.
    EXPECT_EQ(writeId3v2Fields(path, titled("x")), Id3v2Written::NoTag);
    EXPECT_TRUE(slurp(path) == lameAudio());
    // An ID3v1 tag alone is not an ID3v2 tag either.
    writeTag(path, TagInfo{"v1", "", "", "", "", 0, 0});
    // Read again because writeTag has just changed the file; the bytes from before would no longer
    // be the right reference.
    const std::string withV1 = slurp(path);
    EXPECT_EQ(writeId3v2Fields(path, titled("x")), Id3v2Written::NoTag);
    EXPECT_TRUE(slurp(path) == withV1);
}

// A file that changed since it was read is not written: another program's tag edit stands.
TEST(Id3v2Writer, ChangedFileIsLeftAlone) {
    test::TempDir dir;
    const std::string path = taggedSong(dir, 4, 3, 512, {"TIT2=Theirs"});
    // The identity of the file as it was read. Passed to the writer, it is the condition for
    // writing at all.
    const auto seen = identityOf(path);
    ASSERT_TRUE(seen);
    FileIdentity written;
    // The third argument is the identity the file must still have, the fourth receives the one it
    // has after the write. Handing the second on as the next condition lets a program make several
    // edits in a row without mistaking its own write for someone else's.
    EXPECT_EQ(writeId3v2Fields(path, titled("Same length"), &*seen, &written), Id3v2Written::InPlace);
    const auto now = identityOf(path);
    ASSERT_TRUE(now);
    EXPECT_EQ(written, *now);
    // A rewrite gives the new file's identity too, and the next edit goes by it.
    FileIdentity rewritten;
    // 3000 letters do not fit into the 512 bytes of padding, so this takes the rewriting path,
    // with the identity from the edit before as its condition.
    EXPECT_EQ(writeId3v2Fields(path, titled(std::string(3000, 'x')), &written, &rewritten),
              Id3v2Written::Rewritten);
    EXPECT_EQ(rewritten, *identityOf(path));
    // Goes in place, in the room of the long title, and is accepted only if the identity returned
    // by the rewrite is that of the file now at the path.
    EXPECT_EQ(writeId3v2Fields(path, titled("Next"), &rewritten), Id3v2Written::InPlace);
    const auto again = identityOf(path);
    ASSERT_TRUE(again);
    // Stands for another program that edits the tag after this one has looked at it.
    mutagenMake(path, 4, 3, 512, {"TIT2=Changed outside"});
    const std::string outside = slurp(path);
    // The identity is out of date by now, so the writer must report the change and leave the other
    // program's title alone.
    EXPECT_EQ(writeId3v2Fields(path, titled("Mine"), &*again), Id3v2Written::Changed);
    EXPECT_TRUE(slurp(path) == outside);
}

// A file that cannot be written (a folder in its place, a missing one) throws and changes nothing.
TEST(Id3v2Writer, UnwritableFileThrows) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("folder.mp3"));
    // Neither a folder nor a missing file may pass for a song without a tag: both must throw,
    // unlike NoTag above.
    EXPECT_THROW(writeId3v2Fields(dir.file("folder.mp3"), titled("x")), AppError);
    EXPECT_THROW(writeId3v2Fields(dir.file("missing.mp3"), titled("x")), AppError);
}

} // namespace

// --- Tags no tool here writes, made by hand ----------------------------------------------------------

namespace {

// Frame makers for the handmade tags. The third argument is the frame's format flags, 0 when there
// are none.
auto v3 = [](const std::string& id, const std::string& data, unsigned format = 0) {
    return mp3::frame(3, id, data, format);
};
// In this version 0x02 marks a frame whose data is unsynchronised, as the cases below use it.
auto v4 = [](const std::string& id, const std::string& data, unsigned format = 0) {
    return mp3::frame(4, id, data, format);
};

// The data holds FF E0 and a zero byte, the patterns unsynchronisation works on, so a writer that
// decodes or encodes a frame it does not know would change it. The length 10 keeps the part after
// the zero in the string.
const std::string kUnknown3 = v3("XYZW", std::string("\x01\x02\xFF\xE0\x00 kept", 10));
// "owner" and its closing zero make 6 bytes, the data after it 4. It begins with FF FB like an
// audio frame, which must come through unaltered.
const std::string kPriv3 = v3("PRIV", std::string("owner\0\xFF\xFB\x90\x00", 10));
const std::string kUnknown4 = v4("XYZW", std::string("\x01\x02\xFF\xE0\x00 kept", 10));
const std::string kPriv4 = v4("PRIV", std::string("owner\0\xFF\xFB\x90\x00", 10));

// A tag given as bytes, for forms that mutagen's make step does not produce. The same title and
// track are written into each.
struct HandCase {
    const char* name;
    std::string tag;
    // Searched for as a run of bytes anywhere in the new tag, so an entry may also be something
    // other than a frame: one case lists an extended header.
    std::vector<std::string> kept; // frames the new tag must hold byte for byte
    int version;                   // of the new tag
    Id3v2Written how;
    bool tagLib = true; // TagLib takes 2.3's extended header size as counting itself, against the standard
};

// Runs one edit over the handmade tags. They share an artist the edit does not touch and a track
// with the total 9, apart from their structure.
class HandMadeWrites : public testing::TestWithParam<HandCase> {};

// The new title reads in mutagen, TagLib and here; the frames named stay byte for byte, the audio too.
TEST_P(HandMadeWrites, ReadBackEverywhere) {
    const HandCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    spit(path, c.tag + lameAudio());
    // The accents can be stored in Latin-1, so a frame of that encoding can take this title
    // without changing over to another.
    Id3v2Edit edit = titled("Nouveau \u00E9t\u00E9");
    // The tags hold "2/9", so the result must read "5/9".
    edit.track = 5;
    EXPECT_EQ(writeId3v2Fields(path, edit), c.how);
    const std::string after = slurp(path);
    const long long size = id3v2Size(after);
    ASSERT_GT(size, 0);
    EXPECT_TRUE(after.substr(static_cast<std::size_t>(size)) == lameAudio()) << "the audio stays";
    // The version may differ from the old one here, since a 2.2 tag comes out as 2.3.
    EXPECT_EQ(static_cast<int>(after[3]), c.version);
    // The search is limited to the tag, so a chance match in the audio cannot hide a lost frame.
    for (const std::string& frame : c.kept)
        EXPECT_NE(after.substr(0, static_cast<std::size_t>(size)).find(frame), std::string::npos)
            << testing::PrintToString(frame);

    Id3v2Tag ours;
    ASSERT_TRUE(readId3v2(path, ours));
    EXPECT_EQ(ours.title, "Nouveau \u00E9t\u00E9");
    // The artist is not part of the edit, so this shows that a kept or renamed frame can still be
    // read and not merely that its bytes are there.
    EXPECT_EQ(ours.artist, "\u00D8st");
    EXPECT_EQ(ours.track, 5);
    // Left out for the one case whose extended header TagLib reads differently; mutagen and our
    // own reader still check it.
    if (c.tagLib) {
        TagLib::MPEG::File file(path.c_str());
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(file.ID3v2Tag()->title().to8Bit(true), "Nouveau \u00E9t\u00E9");
        EXPECT_EQ(file.ID3v2Tag()->artist().to8Bit(true), "\u00D8st");
    }
    const std::vector<std::string> dump = mutagenDump(path);
    EXPECT_NE(std::find(dump.begin(), dump.end(), "TIT2=Nouveau \u00E9t\u00E9"), dump.end())
        << testing::PrintToString(dump);
    EXPECT_NE(std::find(dump.begin(), dump.end(), "TPE1=\u00D8st"), dump.end());
    EXPECT_NE(std::find(dump.begin(), dump.end(), "TRCK=5/9"), dump.end());
}

// Little-endian UTF-16 with its mark FF FE. Unsynchronisation puts a zero between those two bytes,
// so this artist shows whether a tag was really decoded or just copied.
const std::string kArtist16 = mp3::text(1, mp3::utf16(u"\u00D8st", false, true));

// Frame headers grow from 6 bytes in 2.2 to 10 in 2.3, so the three frames of the case without
// padding need 12 bytes more before the longer title is counted, and the file has to be rewritten.
// The picture's format "JPG" becomes "image/jpeg", which takes its data from 13 to 21 bytes. In
// the 2.3 extended header, 6 counts two flag bytes and the four of the padding size.
INSTANTIATE_TEST_SUITE_P(
    Table, HandMadeWrites,
    testing::Values(
        // 2.2 becomes 2.3: frames renamed, PIC made APIC; what 2.3 has no name for is dropped.
        HandCase{"V22Upgraded",
                 mp3::tag(2, 0,
                          mp3::frame(2, "TT2", mp3::text(0, "Old")) + mp3::frame(2, "TP1", kArtist16) +
                              mp3::frame(2, "TRK", mp3::text(0, "2/9")) +
                              mp3::frame(2, "PIC", std::string("\0JPG\x03\0\xFF\xD8\xFF\xE0pic", 13)) +
                              mp3::frame(2, "XYZ", "dropped"),
                          256),
                 {v3("TPE1", kArtist16), v3("APIC", std::string("\0image/jpeg\0\x03\0\xFF\xD8\xFF\xE0pic", 21))},
                 3,
                 Id3v2Written::InPlace},
        HandCase{"V22WithoutPaddingGrows",
                 mp3::tag(2, 0, mp3::frame(2, "TT2", mp3::text(0, "Old")) + mp3::frame(2, "TP1", kArtist16) +
                                    mp3::frame(2, "TRK", mp3::text(0, "2/9"))),
                 {v3("TPE1", kArtist16)},
                 3,
                 Id3v2Written::Rewritten},
        // An unsynchronised 2.3 tag is written plain; its frames' bytes are those the tag stood for.
        HandCase{"UnsynchronisedV23",
                 mp3::tag(3, 0x80,
                          mp3::unsynchronise(v3("TIT2", mp3::text(0, "Old")) + v3("TPE1", kArtist16) +
                                             v3("TRCK", mp3::text(0, "2/9")) + kUnknown3 + kPriv3),
                          200),
                 {v3("TPE1", kArtist16), kUnknown3, kPriv3},
                 3,
                 Id3v2Written::InPlace},
        // A 2.4 tag whose header says unsynchronised keeps its frames; the new ones are unsynchronised.
        HandCase{"UnsynchronisedV24",
                 mp3::tag(4, 0x80,
                          v4("TIT2", mp3::text(0, "Old"), 0x02) + v4("TPE1", mp3::unsynchronise(kArtist16), 0x02) +
                              v4("TRCK", mp3::text(0, "2/9"), 0x02) + kPriv4,
                          200),
                 {v4("TPE1", mp3::unsynchronise(kArtist16), 0x02), kPriv4},
                 4,
                 Id3v2Written::InPlace},
        // 2.3's extended header counts the padding; it stays, brought up to date.
        HandCase{"ExtendedHeaderV23",
                 mp3::tag(3, 0x40,
                          mp3::be(6, 4) + std::string(2, '\0') + mp3::be(200, 4) + v3("TIT2", mp3::text(0, "Old")) +
                              v3("TPE1", kArtist16) + v3("TRCK", mp3::text(0, "2/9")) + kUnknown3,
                          200),
                 {v3("TPE1", kArtist16), kUnknown3},
                 3,
                 Id3v2Written::InPlace,
                 false},
        HandCase{"ExtendedHeaderV24",
                 mp3::tag(4, 0x40,
                          mp3::syncsafe(6) + std::string("\x01\x00", 2) + v4("TIT2", mp3::text(3, "Old")) +
                              v4("TPE1", kArtist16) + v4("TRCK", mp3::text(0, "2/9")) + kUnknown4,
                          200),
                 {mp3::syncsafe(6) + std::string("\x01\x00", 2), v4("TPE1", kArtist16), kUnknown4},
                 4,
                 Id3v2Written::InPlace},
        // A tag with a footer has no padding: it is written anew, footer and all.
        HandCase{"FooterV24",
                 [] {
                     // mp3::tag sets the footer flag but does not add the footer. It is put
                     // together here: "3DI" and then the header's version, flags and size, seven
                     // bytes from position 3, ten bytes in all.
                     std::string bytes = mp3::tag(4, 0x10,
                                              v4("TIT2", mp3::text(0, "Old")) + v4("TPE1", kArtist16) +
                                                  v4("TRCK", mp3::text(0, "2/9")) + kUnknown4);
                     return bytes + "3DI" + bytes.substr(3, 7);
                 }(),
                 {v4("TPE1", kArtist16), kUnknown4},
                 4,
                 Id3v2Written::Rewritten},
        HandCase{"UnknownFramesV24",
                 mp3::tag(4, 0,
                          kUnknown4 + v4("TIT2", mp3::text(1, mp3::utf16(u"Old", true, true))) +
                              v4("TPE1", kArtist16) + v4("TRCK", mp3::text(0, "2/9")) + kPriv4,
                          300),
                 {kUnknown4, v4("TPE1", kArtist16), kPriv4},
                 4,
                 Id3v2Written::InPlace}),
    CaseName());

// A footer is written back after the tag, naming its size, so that a reader from the end finds it.
TEST(Id3v2Writer, FooterFollowsTheTag) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    std::string t = mp3::tag(4, 0x10, v4("TIT2", mp3::text(0, "Old")) + v4("TPE1", kArtist16));
    // The footer goes between the last frame and the audio, and repeats the seven bytes of the
    // header that follow "ID3".
    spit(path, t + "3DI" + t.substr(3, 7) + lameAudio());
    ASSERT_EQ(writeId3v2Fields(path, titled("A much longer title")), Id3v2Written::Rewritten);
    const std::string after = slurp(path);
    const auto size = static_cast<std::size_t>(id3v2Size(after));
    // The size counts the footer, so its ten bytes are the last ones before the audio.
    EXPECT_EQ(after.substr(size - 10, 3), "3DI");
    // The header was written with a new size, and the footer must give the same one: a copy of the
    // old footer would fail here.
    EXPECT_EQ(after.substr(size - 7, 7), after.substr(3, 7));
    // The same length again fits exactly, in place.
    ASSERT_EQ(writeId3v2Fields(path, titled("A much longer titlf")), Id3v2Written::InPlace);
    // Only the last letter of the title differs, so nothing may be added; a second footer or some
    // padding would show in the file's size.
    EXPECT_EQ(slurp(path).size(), after.size());
}

// A tag whose size runs past the file's end, or a 2.2 tag compressed, is not rewritten.
TEST(Id3v2Writer, TagsItCannotRewriteAreLeftAlone) {
    // The first tag keeps its first six bytes but claims a size of 100,000, far more than the
    // short song holds. The others are a compressed 2.2 tag and version 5. They do begin with
    // "ID3", so the answer is Unsupported and not NoTag.
    const std::string cases[] = {
        mp3::tag(3, 0, v3("TIT2", mp3::text(0, "Old"))).substr(0, 6) + mp3::syncsafe(100000) + "xx",
        mp3::tag(2, 0x40, mp3::frame(2, "TT2", mp3::text(0, "Old"))),
        mp3::tag(5, 0, v4("TIT2", mp3::text(0, "Old"))),
    };
    for (const std::string& tag : cases) {
        test::TempDir dir;
        const std::string path = dir.file("song.mp3");
        spit(path, tag + lameAudio());
        EXPECT_EQ(writeId3v2Fields(path, titled("x")), Id3v2Written::Unsupported);
        EXPECT_TRUE(slurp(path) == tag + lameAudio());
    }
}

// --- A rewrite killed midway ------------------------------------------------------------------------

// A child rewriting a 10 MB song over and over, each edit growing the tag past its room, is killed at
// moments spread over a rewrite; the file is then the old song or a new one, whole, never a mix.
TEST(Id3v2Writer, KilledRewriteLeavesTheOldFileOrTheNew) {
    // The file must be large enough for a rewrite to take measurable time, or the kills would
    // nearly all fall before or after it.
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    std::string audio;
    while (audio.size() < 10u * 1024 * 1024)
        audio += lameAudio();
    spit(path, audio);
    mutagenMake(path, 3, 0, 0, {"TIT2=Start", "TPE1=Artist"});
    // The starting point of each run, with no padding, so that the first edit already has to
    // rewrite the file.
    const std::string start = slurp(path);

    // How long one rewrite takes here, to spread the kills over it.
    const auto t0 = std::chrono::steady_clock::now();
    // Timed with a growing edit like those of the child. The assertion makes sure that a real
    // rewrite is measured and not a write in place.
    ASSERT_EQ(writeId3v2Fields(path, titled(std::string(3000, 'a'))), Id3v2Written::Rewritten);
    const auto once =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    // The measurement has changed the file, so it is put back before the runs.
    spit(path, start);

    // The titles a whole file may have: the one it starts with and the forty the child writes,
    // 2100 to 84,000 letters long. Lengths and letter must match the child's loop, or a good file
    // would be taken for a broken one.
    std::set<std::string> titles{"Start"};
    for (int n = 1; n <= 40; ++n)
        titles.insert(std::string(static_cast<std::size_t>(n) * 2100, 't'));
    for (int run = 0; run < 12; ++run) {
        // A separate process, because SIGKILL leaves no chance to clean up, as when a program is
        // killed for real. The child ends through _exit, so it does not run the exit handlers it
        // inherited from the test program.
        const pid_t child = ::fork();
        if (child == 0) {
            for (int n = 1; n <= 40; ++n)
                (void)writeId3v2Fields(path, titled(std::string(static_cast<std::size_t>(n) * 2100, 't')));
            ::_exit(0);
        }
        // The waits go from a quarter of a rewrite in the first run to three whole ones in the
        // last, so the kills fall at different stages and also between two rewrites.
        std::this_thread::sleep_for(once * (run + 1) / 4);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it is gone before the file is read, and leaves no
        // zombie behind.
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string now = slurp(path);
        const long long size = id3v2Size(now);
        // A size of 0 would mean that the file begins with something other than a whole tag
        // header.
        ASSERT_GT(size, 0) << run;
        // The audio is compared to its end, so a copy that was cut short fails even if its tag is
        // complete.
        EXPECT_TRUE(now.substr(static_cast<std::size_t>(size)) == audio) << run;
        Id3v2Tag read;
        ASSERT_TRUE(readId3v2(path, read));
        // A title of another length would be a partly written one. The message gives its length,
        // since the text is one letter repeated.
        EXPECT_TRUE(titles.count(read.title)) << run << ": " << read.title.size();
        EXPECT_EQ(read.artist, "Artist");
        // The next run begins from the same file, whatever this one left.
        spit(path, start);
    }
}

// --- The fuzz cases ----------------------------------------------------------------------------------

struct TextCase {
    // A text that is written to both kinds of tag, with the outcome expected of the ID3v1 copy.
    // The ID3v2 copy must hold it exactly in each case.
    const char* name;
    std::string text;
    std::size_t width;
    const char* refused; // the character the ID3v1 copy names, or nullptr when it keeps the text
    // Tells the two reasons for a refusal apart: true when the code page has the characters but
    // their bytes would be read back as UTF-8. Compared only when a refusal is expected.
    bool readsAsUtf8;
};

class TextRoundTrips : public testing::TestWithParam<TextCase> {};

// The ID3v2 copy keeps any text exactly; the ID3v1 copy keeps it or names the character in the way,
// and what it keeps reads back as typed.
TEST_P(TextRoundTrips, ThroughWriteAndRead) {
    const TextCase& c = GetParam();
    test::TempDir dir;
    // The frames are Latin-1 in a 2.3 tag, so texts outside it also test the change to UTF-16. The
    // padding of 512 bytes keeps these short texts in place.
    const std::string path = taggedSong(dir, 3, 0, 512, {"TIT2=Old", "TALB=Old"});
    Id3v2Edit edit;
    edit.title = c.text;
    edit.album = c.text;
    ASSERT_EQ(writeId3v2Fields(path, edit), Id3v2Written::InPlace);
    Id3v2Tag v2;
    ASSERT_TRUE(readId3v2(path, v2));
    // Compared with the text as typed, so a character replaced by a question mark or a near match
    // would fail.
    EXPECT_EQ(v2.title, c.text);
    const std::vector<std::string> dump = mutagenDump(path);
    EXPECT_NE(std::find(dump.begin(), dump.end(), "TIT2=" + c.text), dump.end());

    TagInfo tag;
    tag.album = c.text;
    // The title is checked too but was left empty in this tag, so a refusal has to name the album.
    const auto refused = id3v1Unstorable(tag, {Id3v1Field::Title, Id3v1Field::Album});
    if (c.refused) {
        // The lines below look into the refusal, so there has to be one.
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->field, Id3v1Field::Album);
        EXPECT_EQ(refused->character, c.refused);
        EXPECT_EQ(refused->readsAsUtf8, c.readsAsUtf8);
    } else {
        EXPECT_FALSE(refused) << refused->character;
        // Written only when no character was refused. Together with the comparison below this
        // shows that the check and the actual writing agree about what can be stored.
        writeTag(path, tag);
        TagInfo back;
        ASSERT_TRUE(readTag(path, back));
        EXPECT_EQ(back.album, c.text);
    }
}

// In Windows-1252 the first text holds C9 for the accented letter and 92 for the apostrophe, and
// C9 92 is also a valid UTF-8 character, so it would not read back as typed. In the next one E9 is
// followed by a space, which is not valid UTF-8, so the accents survive. The euro sign is the
// single byte 80 and survives likewise.
INSTANTIATE_TEST_SUITE_P(Table, TextRoundTrips,
                         testing::Values(TextCase{"CafesReadsAsUtf8", "CAF\u00C9\u2019S", 30, "\u00C9", true},
                                         TextCase{"AccentsAlone", "Caf\u00E9 cr\u00E8me", 30, nullptr, false},
                                         TextCase{"EuroSign", "5 \u20AC", 30, nullptr, false},
                                         TextCase{"NotInTheCodePage", "Tschaikowski \u0427", 30, "\u0427",
                                                  false},
                                         TextCase{"Japanese", "\u65E5\u672C", 30, "\u65E5", false},
                                         TextCase{"Emoji", "Keys \U0001F3B9", 30, "\U0001F3B9", false},
                                         // Two Latin-1 letters whose bytes happen to be one UTF-8 character.
                                         TextCase{"PairReadsAsUtf8", "\u00C3\u00A9t", 30, "\u00C3", true}),
                         CaseName());

// The ID3v2 year is cut at four characters, not four bytes.
TEST(Id3v2Writer, YearIsCutAtFourCharacters) {
    // The second year is written in full-width digits of three bytes each: four characters are 12
    // bytes, and a cut at four bytes would split the second digit. The superscript year has
    // exactly four characters and stays whole, and "99" is shorter than the limit and must not be
    // filled up.
    const std::pair<std::string, std::string> cases[] = {
        {"2015-11-20", "2015"},
        {"\uFF12\uFF10\uFF11\uFF15\u5E74", "\uFF12\uFF10\uFF11\uFF15"},
        {"\u00B9\u2079\u2079\u2079", "\u00B9\u2079\u2079\u2079"},
        {"99", "99"},
    };
    for (const auto& [written, read] : cases) {
        test::TempDir dir;
        const std::string path = taggedSong(dir, 4, 3, 512, {"TIT2=t", "TDRC=2001"});
        Id3v2Edit edit;
        edit.year = written;
        // The padding holds the longest of these texts, so the edit fits in place; the old year
        // 2001 is none of the expected results.
        ASSERT_EQ(writeId3v2Fields(path, edit), Id3v2Written::InPlace);
        Id3v2Tag v2;
        ASSERT_TRUE(readId3v2(path, v2));
        EXPECT_EQ(v2.year, read) << written;
    }
}

// TagLib's genre names, spelt its own way at times, find the same numbers here.
TEST(Id3v2Writer, TagLibsGenreNamesFindTheirNumbers) {
    // Goes through the whole table by number: TagLib's name for a number must lead back to that
    // number. Otherwise a genre read through TagLib's spelling would end up as a different one
    // here, or as none.
    for (int i = 0; i < static_cast<int>(kGenreCount); ++i)
        EXPECT_EQ(genreNumber(TagLib::ID3v1::genre(i).to8Bit(true)), i)
            << TagLib::ID3v1::genre(i).to8Bit(true);
}

} // namespace
