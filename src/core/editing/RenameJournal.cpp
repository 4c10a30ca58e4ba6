/*
 * Makes a song rename recoverable: the plan is written out as text, and after an interruption that
 * text is read back and checked against which of the two song names stands on disk. Writing goes
 * from journalText to an atomic file write; recovery goes from finishJournal through parseJournal
 * to the playlist rewrites. Nothing is kept in memory between calls, so the journal has to be on
 * disk before the song file is renamed.
 */
#include "editing/RenameJournal.h"

#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistLines.h"
#include "util/Fd.h"
#include "util/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck::editing {

namespace {

constexpr std::string_view kHeader = "Tunedeck rename journal";
constexpr std::string_view kOld = "old ";
constexpr std::string_view kNew = "new ";
constexpr std::string_view kPlaylist = "playlist ";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A raw LF would split one path over two lines, and parseJournal refuses text with a bare CR. The
// backslash is doubled so that a name holding a real backslash followed by "n" is not read back as
// a line break.
void appendEscaped(std::string& out, std::string_view path) {
    for (const char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
}

// Undoes appendEscaped. nullopt when a backslash ends the text or stands before anything but a
// backslash, "n" or "r", so a damaged path is refused rather than guessed at.
std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the escaped character, so both are consumed together: two backslashes and an
        // "n" come back as one backslash and an "n", not as a backslash and a line break.
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else if (text[i] == 'r')
            out += '\r';
        else
            return std::nullopt;
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a song that is a link still stands when its target is
    // gone.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string renameJournalPath(const std::string& settingsPath) {
    const std::size_t slash = settingsPath.rfind('/');
    // The slash is kept: "/a/settings" gives "/a/" and the journal lies there. Without a slash the
    // folder is empty and the journal's path is relative.
    const std::string folder = slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1);
    return folder + "tunedeck-rename.journal";
}

std::string journalText(const RenameJournal& journal) {
    std::string out(kHeader);
    out += '\n';
    auto line = [&](std::string_view what, std::string_view path) {
        out += what;
        appendEscaped(out, path);
        out += '\n';
    };
    line(kOld, journal.oldPath);
    line(kNew, journal.newPath);
    for (const std::string& playlist : journal.playlists)
        line(kPlaylist, playlist);
    return out;
}

std::optional<RenameJournal> parseJournal(std::string_view text) {
    // A journal ends with its last line's break: anything else was cut short or is not one. Its writer
    // escapes every CR, so one standing bare was put there by something else.
    if (text.empty() || text.back() != '\n' || text.find('\r') != std::string_view::npos)
        return std::nullopt;
    RenameJournal journal;
    bool header = false;
    bool haveOld = false;
    bool haveNew = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // `end` is always found here: the text ends with a line break and whole lines are taken
        // off it.
        text.remove_prefix(end + 1);
        if (!header) {
            if (line != kHeader)
                return std::nullopt;
            header = true;
            continue;
        }
        auto value = [&](std::string_view what) -> std::optional<std::string> {
            // nullopt both for another prefix and for a bad escape after the right one; either way
            // a line no branch accepts makes the whole journal invalid.
            return line.substr(0, what.size()) == what ? unescaped(line.substr(what.size())) : std::nullopt;
        };
        // Playlist lines may come in any number and at any place after the header; a second old or
        // new line falls through to the refusal.
        if (auto path = value(kPlaylist)) {
            journal.playlists.push_back(std::move(*path));
        } else if (auto old = value(kOld); old && !haveOld) {
            journal.oldPath = std::move(*old);
            haveOld = true;
        } else if (auto renamed = value(kNew); renamed && !haveNew) {
            journal.newPath = std::move(*renamed);
            haveNew = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveOld || !haveNew || journal.oldPath.empty() || journal.newPath.empty())
        return std::nullopt;
    return journal;
}

void writeJournal(const std::string& path, const RenameJournal& journal) {
    writeFileAtomically(path, journalText(journal));
}

void removeJournal(const std::string& path) {
    (void)::unlink(path.c_str());
}

bool playlistNamesSong(const std::string& playlist, const std::string& songPath) {
    Fd file(openRegularFile(playlist));
    if (!file.valid())
        throw AppError::fromErrno(errno);
    std::string bytes;
    if (const int error = readToEnd(file.get(), bytes); error != 0)
        throw AppError::fromErrno(error);
    const std::string_view name = std::string_view(songPath).substr(songPath.rfind('/') + 1);
    const std::string folder(playlists::folderOf(playlist));
    std::string_view rest = bytes;
    if (rest.substr(0, kBom.size()) == kBom)
        rest.remove_prefix(kBom.size());
    std::string resolved;
    while (!rest.empty()) {
        const playlists::RawLine line = playlists::nextLine(rest);
        // The file name is checked first, and only a line that passes is resolved against the
        // playlist's folder. The full path decides, so a song of the same name in another folder
        // does not count.
        if (playlists::mayName(line.text, name) &&
            playlists::resolveLine(line.text, folder, resolved) != playlists::LineForm::None &&
            resolved == songPath)
            return true;
    }
    return false;
}

JournalRepair finishJournal(const std::string& path) {
    JournalRepair repair;
    std::string bytes;
    {
        Fd file(openRegularFile(path));
        if (!file.valid() && errno == ENOENT)
            return repair;
        // The error number is saved before later calls can change errno.
        const int error = !file.valid() ? errno : readToEnd(file.get(), bytes);
        if (error != 0) {
            repair.outcome = JournalRepair::Outcome::Unreadable;
            repair.reason = std::strerror(error);
            removeJournal(path);
            return repair;
        }
    }
    std::optional<RenameJournal> journal = parseJournal(bytes);
    if (!journal) {
        // `reason` stays empty here, which tells text that is no journal from a file that could
        // not be read.
        repair.outcome = JournalRepair::Outcome::Unreadable;
        removeJournal(path);
        return repair;
    }
    repair.journal = std::move(*journal);
    const RenameJournal& j = repair.journal;
    const bool oldStands = exists(j.oldPath);
    const bool newStands = exists(j.newPath);
    // Only the new name standing means the rename went through and the playlists may lag behind;
    // only the old one means it never happened.
    if (!oldStands && newStands) {
        repair.outcome = JournalRepair::Outcome::Finished;
        const std::string from = playlists::foldPath(j.oldPath);
        const std::string to = playlists::foldPath(j.newPath);
        for (const std::string& playlist : j.playlists) {
            // A playlist written before the stop no longer names the old file and is only read.
            try {
                if (playlists::renameSongInFile(playlist, from, to))
                    ++repair.updated;
            } catch (const AppError& e) {
                // One deleted since names no song at all.
                if (e.number() != ENOENT)
                    repair.failed.push_back({playlist, e.what()});
            } catch (const std::exception& e) {
                repair.failed.push_back({playlist, e.what()});
            }
        }
    } else if (oldStands && !newStands) {
        repair.outcome = JournalRepair::Outcome::Dropped;
    } else {
        repair.outcome = JournalRepair::Outcome::Unclear;
        // Both flags are equal in this branch, so the old name alone tells both from neither.
        repair.bothExist = oldStands;
    }
    // Comes after the playlist loop: if the program is stopped during the loop, the journal is
    // still there and the next start goes through the playlists again.
    removeJournal(path);
    return repair;
}

} // namespace tunedeck::editing
