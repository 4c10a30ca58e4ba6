/*
 * Turns the details of a failure into the finished sentences a user reads, by joining fixed text
 * with the names, numbers and reasons passed in. The functions keep no state and touch no file, so
 * they can be called in any order. Most results pass through warning(), which sets the kind;
 * filesNotAdded and playing fill the structure themselves because they are notices. The tag
 * failures are built in two layers: savingTag, removingTag and the two not-confirmed texts return
 * plain strings, and the ErrorMessage functions add what became of the other tag. Lines are parted
 * by '\r' and paragraphs by '\r\r' throughout. Long paths go in whole except in pathsTooLong.
 */
#include "platform/ErrorMessages.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace tunedeck::errors {

namespace {

// Starts with the quote that closes the file name, so a text using it must end in an opening quote
// and the name, as savingTag and removingTag do.
constexpr const char* kTagAdvice = "'.  Please make sure this file exists and is not open (ie not playing).";

// Without a title the message keeps an empty one, which stands for the program's own title. Both
// strings are taken by value and moved on, so a caller can hand over a text it has built up
// without a copy.
ErrorMessage warning(std::string text, std::string title = {}) {
    return {std::move(text), ErrorMessage::Kind::Warning, std::move(title)};
}

} // namespace

ErrorMessage following(const std::string& what) {
    return warning("The following error occured: '" + what + "'");
}

namespace {

// The verb and the place of the playlist each command's failure names.
struct ChangeWords {
    // Fits after "while" and before "your song(s)".
    const char* verb;
    // Fits between "the playlist you are" and "exists", so it has to end in the preposition that
    // suits the command: from, into or in.
    const char* where;
};

// The switch has no default, so a compiler that checks enum switches can point out a command added
// later without words of its own.
ChangeWords wordsOf(Change command) {
    switch (command) {
    case Change::Cut:
        return {"cutting", "cutting the song(s) from"};
    case Change::Drop:
        return {"dropping", "dropping the song(s) into"};
    case Change::MoveDrop:
        return {"moving", "moving the song(s) in"};
    case Change::Paste:
        // Paste leaves the switch for the return below it, which also gives every path through the
        // function a result.
        break;
    }
    return {"pasting", "pasting the song(s) into"};
}

} // namespace

ErrorMessage whileChanging(Change command, const std::string& what) {
    const ChangeWords words = wordsOf(command);
    std::string text = std::string("The following error occured while ") + words.verb + " your song(s): '" +
                       what + "'\r\rPlease make sure the playlist you are " + words.where +
                       " exists and is not write protected.";
    // Only a cut needs this: its rows could be thought lost, while the other commands' songs still
    // stand where they came from.
    if (command == Change::Cut)
        text += "  Nothing was cut: the song(s) are still in the playlist.";
    return warning(std::move(text));
}

// Only Paste is told apart; any other command reads as "dropped". The function therefore suits
// Paste and Drop, the two commands that add songs.
ErrorMessage addedNotReadBack(Change command, const std::string& path, const std::string& reason) {
    return warning(std::string("Your song(s) were ") + (command == Change::Paste ? "pasted" : "dropped") +
                   " into the playlist '" + path + "', but it could not be read back: '" + reason +
                   "'\r\rThe list may not show all of the playlist.  Reload it to see it as it is now.");
}

ErrorMessage playlistUnreadable(const std::string& path, const std::string& reason) {
    return warning("The playlist '" + path + "' cannot be read: '" + reason +
                       "'.  It stays in the list of playlists.",
                   "Unable to open playlist");
}

ErrorMessage whileDeleting(const std::string& what) {
    return warning(
        "The following error occured while trying to delete your song/playlist: '" + what +
        "'\r\rPlease make sure the song(s)/playlist(s) you want to delete are in existance, and are not "
        "write protected.");
}

ErrorMessage notWrittenIntoNew(const std::string& path, const std::string& what) {
    return warning("The following error occured while writing your song(s) into the new playlist '" + path +
                   "': '" + what + "'\r\rThe playlist was made, but it is empty.");
}

ErrorMessage notWrittenToPlay(const std::string& path, const std::string& what) {
    return warning("The following error occured while writing your song(s) to play into '" + path + "': '" +
                   what + "'\r\rNothing was played.");
}

ErrorMessage creatingPlaylist(const std::string& playlistDir) {
    return warning(
        "Error creating playlist, please verify that the playlist directory '" + playlistDir +
        "' exists.\r\rYou can change the playlist directory from the options window from the view menu.");
}

// The text names the song by `file` alone and the whole path goes into the title, so the two
// arguments are not interchangeable.
ErrorMessage renamingSong(const std::string& file, const std::string& path) {
    return warning("An error occured renaming the song '" + file +
                       "'.\r\rPlease verify that the file exists, and that it is not being played.",
                   "Error renaming file '" + path + "'");
}

ErrorMessage renamingSongInList(const std::string& file) {
    return warning("An error occured renaming the song '" + file + "'.  Please verify that the file exists.",
                   "Error renaming file");
}

ErrorMessage renamingPlaylist(const std::string& file) {
    return warning("An error occured renaming the playlist '" + file +
                   "'.\r\rPlease make sure the new name is a valid file name that no other playlist uses.");
}

namespace {

// The break goes in front of every entry but the first, so two failures give "a: reason\rb:
// reason" with no break at the end. An empty list gives an empty string.
std::string failureLines(const std::vector<FileFailure>& failed) {
    std::string out;
    for (const FileFailure& f : failed) {
        if (!out.empty())
            out += '\r';
        out += f.name + ": " + f.reason;
    }
    return out;
}

// Begins in mid-sentence with the count, for example "3 playlist(s) were updated, but ...", so the
// caller's text must lead into it: renamedNotEverywhere with "and ", renameFinishedAtStart with a
// colon. It always speaks of playlists that could not be changed, so it makes sense only when
// `failed` has entries.
std::string stillNameTheOldFile(int updated, const std::vector<FileFailure>& failed) {
    return std::to_string(updated) +
           " playlist(s) were updated, but these playlists could not be changed and still name the old "
           "file:\r\r" +
           failureLines(failed);
}

} // namespace

ErrorMessage renamedNotEverywhere(const std::string& oldFile, const std::string& newFile, int updated,
                                  const std::vector<FileFailure>& failed) {
    return warning("The song '" + oldFile + "' was renamed to '" + newFile + "', and " +
                   stillNameTheOldFile(updated, failed));
}

ErrorMessage renameFinishedAtStart(const std::string& oldPath, const std::string& newPath, int updated,
                                   const std::vector<FileFailure>& failed) {
    return warning("Tunedeck was stopped while renaming the song '" + oldPath + "' to '" + newPath +
                   "'. The rename is now finished: " + stillNameTheOldFile(updated, failed));
}

// `bothExist` false means that neither file exists; a rename with just one of the names in place
// is not a case this text can express.
ErrorMessage renameLeftAtStart(const std::string& oldPath, const std::string& newPath, bool bothExist,
                               const std::vector<std::string>& playlists) {
    std::string names;
    for (const std::string& p : playlists)
        names += (names.empty() ? "" : "\r") + p;
    return warning("Tunedeck was stopped while renaming the song '" + oldPath + "' to '" + newPath +
                   "', and now " + (bothExist ? "both files exist" : "neither file exists") +
                   ". No playlist was changed; these may still name the old file:\r\r" + names);
}

// An empty reason means the note was damaged rather than refused by the system, and the sentence
// then says so in place of the platform's text.
ErrorMessage renameUnknownAtStart(const std::string& journal, const std::string& reason) {
    return warning("Tunedeck was stopped while renaming a song, and its note of the rename '" + journal +
                   "' could not be read" + (reason.empty() ? std::string(": it is damaged") : ": " + reason) +
                   ". No playlist was changed; a playlist may still name the song's old file.");
}

// Fills the structure directly because this is a notice, not a warning. An empty songs folder is
// shown as "/", so the quotes never stand around nothing.
ErrorMessage filesNotAdded(int count, const std::string& songsDir) {
    return {
        std::to_string(count) + " file(s) were not added: they are not MP3 files inside the songs folder '" +
            (songsDir.empty() ? std::string("/") : songsDir) +
            "'.\r\rOnly songs of the songs folder can go into a playlist. You can change the songs folder "
            "from the options window from the view menu.",
        ErrorMessage::Kind::Notice,
        {}};
}

// A full stop is added after `reason`, so it should come without one. An empty `player` changes
// the advice from naming the default application to saying that there is none.
ErrorMessage playing(const std::string& playlist, const std::string& reason, const std::string& player) {
    const std::string now = player.empty() ? std::string("no application is the default for them now")
                                           : "their default application now is '" + player + "'";
    return {"An error occured trying to play your song(s) in playlist '" + playlist +
                "'\r\rPlease make sure files with the extension .m3u are associated with a player in "
                "the desktop's default applications; " +
                now + ".\r\r" + reason + ".",
            ErrorMessage::Kind::Notice, "Error playing playlist '" + playlist + "'"};
}

namespace {

// The failures the desktop's hand-off to an editor tells apart, in words.
std::string editorFailure(int code, bool named) {
    // Comes before the codes are looked at: with no editor named there is no program that could be
    // missing or refuse access, whatever the code says.
    if (!named)
        return "no application is set to open text files";
    if (code == 2)
        return "the program was not found";
    if (code == 5)
        return "access to it was denied";
    return "it could not be started";
}

} // namespace

// An empty `editor` swaps the quoted name for "a text editor" in both places and decides the
// explanation as well. The code itself is still shown, so code 2 with a named editor gives "Error
// #2 occured ..." followed by "the program was not found".
ErrorMessage launchingEditor(int code, const std::string& editor) {
    const bool named = !editor.empty();
    return warning("Error #" + std::to_string(code) + " occured while trying to launch " +
                   (named ? "'" + editor + "'" : std::string("a text editor")) + " to edit your playlist: " +
                   editorFailure(code, named) + ".\r\rPlease make sure you have " +
                   (named ? "'" + editor + "'" : std::string("a text editor")) +
                   " on your system as the desktop's default application for text files");
}

ErrorMessage songChangedSinceRead(const std::string& file) {
    return warning("The song '" + file +
                   "' was changed by another program after its properties were read.  Nothing was "
                   "changed.\r\rOpen its properties again to see it as it is now.");
}

ErrorMessage id3v2NotRewritable(const std::string& file) {
    return warning("The ID3v2 tag of '" + file +
                   "' is of a kind Tunedeck cannot rewrite.  Nothing was changed.");
}

// The first sentence says what is in the way and the last what was done about it. With the field
// "Album" and "the number 300" it starts "The Album field holds the number 300, which an ID3v1 tag
// cannot hold."
ErrorMessage id3v1CannotHold(const std::string& field, const std::string& what, bool readsAsUtf8,
                             Id3v1Kept kept, bool hadTag) {
    std::string text = "The " + field + " field holds " + what +
                       (readsAsUtf8 ? ", whose bytes in an ID3v1 tag would read back as other text."
                                    : ", which an ID3v1 tag cannot hold.");
    // Used only in the two cases with an ID3v2 tag; when nothing was written, `hadTag` has no
    // effect on the text.
    const std::string v1 = hadTag ? "its ID3v1 tag was left as it was." : "no ID3v1 tag was added.";
    switch (kept) {
    case Id3v1Kept::NothingWritten:
        text += "  Nothing was changed.";
        break;
    case Id3v1Kept::Id3v2Saved:
        text += "  The change was saved in the song's ID3v2 tag, which players read first; " + v1;
        break;
    case Id3v1Kept::Id3v2AlreadyHolds:
        text += "  The song's ID3v2 tag, which players read first, holds it already; " + v1;
        break;
    }
    return warning(std::move(text));
}

ErrorMessage id3v2NotSaved(const std::string& file) {
    return warning(savingTag(file) + "\r\rNeither of its tags was changed.");
}

ErrorMessage id3v1NotSavedAfterId3v2(const std::string& file) {
    return warning(savingTag(file) + "\r\rIts ID3v2 tag was saved, but its ID3v1 tag was not changed.");
}

ErrorMessage id3v1NotRemovedAfterId3v2(const std::string& file) {
    return warning(removingTag(file) +
                   "\r\rIts ID3v2 tag was saved, but its ID3v1 tag is still in the file.");
}

// Spelled out instead of built on tagNotConfirmed, because it has to say which of the two tags is
// in doubt.
ErrorMessage id3v2NotConfirmed(const std::string& file) {
    return warning("An error occured saving the ID3 Tag of '" + file +
                   "': its ID3v2 tag was written, but the disk did not confirm it, so it may not be saved."
                   "\r\rIts ID3v1 tag was not changed.");
}

// `removed` picks the text for a tag marked removed over the one for a tag written; in both cases
// the doubt is about the ID3v1 tag only, as the ID3v2 tag is already saved.
ErrorMessage id3v1NotConfirmedAfterId3v2(const std::string& file, bool removed) {
    return warning((removed ? tagRemovalNotConfirmed(file) : tagNotConfirmed(file)) +
                   "\r\rIts ID3v2 tag was saved.");
}

std::string savingTag(const std::string& filename) {
    return "An error occured saving the ID3 Tag of '" + filename + kTagAdvice;
}

std::string removingTag(const std::string& filename) {
    return "An error occured removing the ID3 Tag from '" + filename + kTagAdvice;
}

std::string tagNotConfirmed(const std::string& filename) {
    return "An error occured saving the ID3 Tag of '" + filename +
           "': the tag was written, but the disk did not confirm it, so it may not be saved.  Please make "
           "sure this file exists and is not open (ie not playing).";
}

std::string tagRemovalNotConfirmed(const std::string& filename) {
    return "An error occured removing the ID3 Tag from '" + filename +
           "': the tag was marked removed, but the disk did not confirm it, so it may still be there.  "
           "Please make sure this file exists and is not open (ie not playing).";
}

std::string makingRow(int number) {
    return "The following error occured '" + std::to_string(number) + "'";
}

// A failing disk fails a whole folder at once: a few paths say where, the count says how much.
constexpr std::size_t kNamed = 5;

// Each distinct failure is listed once, in the order first met, while the count covers every song.
// Two songs failing with number 5 and one with 11 give "errors", two entries and "3 songs".
ErrorMessage songsNotRead(const std::vector<SongNotRead>& failed) {
    std::vector<std::string> kinds;
    for (const SongNotRead& song : failed) {
        std::string kind = "'" + std::to_string(song.number) + "'";
        if (!song.reason.empty())
            kind += " (" + song.reason + ")";
        // The finished wording is compared, so the same number with another reason counts as a
        // separate failure.
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(std::move(kind));
    }
    std::string text = kinds.size() == 1 ? "The following error occured " : "The following errors occured ";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        text += (i == 0 ? "" : ", ") + kinds[i];
    text +=
        " while reading " + std::to_string(failed.size()) + (failed.size() == 1 ? " song:\r" : " songs:\r");
    // Each path brings its own leading break; together with the one that ends the heading, this
    // leaves a blank line before the first path.
    for (std::size_t i = 0; i < failed.size() && i < kNamed; ++i)
        text += "\r" + failed[i].path;
    // Seven failures show five paths and then "and 2 more"; exactly five show no such line.
    if (failed.size() > kNamed)
        text += "\rand " + std::to_string(failed.size() - kNamed) + " more";
    text += "\r\rTheir rows show no details. Refresh reads them again.";
    return warning(std::move(text));
}

namespace {

// A path too long to read on one line, as its start and its end around an ellipsis; cut between
// characters, never inside one.
std::string shortened(const std::string& path) {
    constexpr std::size_t kHead = 40;
    constexpr std::size_t kTail = 60;
    // The 3 is the size of the ellipsis in UTF-8 bytes. A path of up to 103 bytes stays whole,
    // since cutting it would not make it shorter.
    if (path.size() <= kHead + kTail + 3)
        return path;
    // In UTF-8 every byte of a character after its first has the top bits 10, so a cut in front of
    // such a byte would split the character.
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80; };
    std::size_t head = kHead;
    // The head moves back and the tail forward, so a character lying across a cut is dropped whole
    // and the result never grows past 103 bytes. If a two-byte character fills bytes 39 and 40,
    // the head ends at 39.
    while (head > 0 && continuation(head))
        --head;
    std::size_t tail = path.size() - kTail;
    while (tail < path.size() && continuation(tail))
        ++tail;
    return path.substr(0, head) + "\xE2\x80\xA6" + path.substr(tail);
}

} // namespace

ErrorMessage pathsTooLong(const std::vector<std::string>& paths) {
    std::string text =
        std::to_string(paths.size()) +
        " folder(s) or song(s) were left out of the song list: their paths are longer than the "
        "system can open (" +
        std::to_string(PATH_MAX - 1) + " bytes), so no player could play them from a playlist.\r";
    for (std::size_t i = 0; i < paths.size() && i < kNamed; ++i)
        text += "\r" + shortened(paths[i]);
    if (paths.size() > kNamed)
        text += "\rand " + std::to_string(paths.size() - kNamed) + " more";
    text += "\r\rMove them into a folder nearer the songs folder or give them shorter names, then Refresh.";
    return warning(std::move(text));
}

} // namespace tunedeck::errors
