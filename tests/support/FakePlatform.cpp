/*
 * Stands in for the desktop in tests: calls are noted in public fields, and replies come from
 * values the test set beforehand. Message boxes and shell hand-offs each take the front of their
 * own queue and fall back to a fixed reply once it is empty, so a test queues replies in the order
 * the code will ask. Modal dialogs run a callback instead of waiting for a user, and text ordering
 * is computed here, independent of the machine's locale.
 */
#include "FakePlatform.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace tunedeck::test {

MsgResult FakePlatform::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                   const std::string& title) {
    boxes.push_back({text, buttons, icon, title});
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    // A box with only OK has returned by now, so it never uses up an answer queued for a later
    // question.
    if (answers.empty())
        return answerWithReturn ? returnAnswer(buttons) : defaultAnswer;
    MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {

// The base letter of a Latin-1 letter with an accent (U+00C0 to U+00FF), or 0.
char baseLetter(unsigned code) {
    static constexpr const char* kBases = "aaaaaaaceeeeiiiidnooooo/ouuuuyts"
                                          "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
    if (code < 0xC0 || code > 0xFF)
        return 0;
    // The table starts at U+00C0, and '/' marks the two codes there that are signs, not letters
    // (U+00D7 and U+00F7).
    const char base = kBases[code - 0xC0];
    return base == '/' ? 0 : base;
}

} // namespace

std::string FakePlatform::collationKey(const std::string& text) {
    // As the desktop's collation orders: blanks, punctuation, digit runs by value, then letters, with case
    // ignored and accents counting only between texts that are otherwise the same.
    static constexpr std::string_view kPunctuation = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
    std::string primary;
    std::string secondary;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            std::size_t end = i;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            std::size_t first = i;
            while (first < end && text[first] == '0')
                ++first;
            // The count of significant digits goes first, so a longer number sorts later: "7"
            // gives "A7" and "10" gives "B10". Leading zeros are dropped, so "007" equals "7".
            primary += static_cast<char>(0x40 + (end - first));
            primary.append(text, first, end - first);
            secondary += '\x05';
            i = end;
        } else if (std::isalpha(c)) {
            primary += static_cast<char>(0x61 + (std::tolower(c) - 'a'));
            secondary += '\x05';
            ++i;
        } else if (c == ' ' || kPunctuation.find(static_cast<char>(c)) != std::string_view::npos) {
            primary += static_cast<char>(c == ' ' ? 0x01 : 0x02 + kPunctuation.find(static_cast<char>(c)));
            secondary += '\x05';
            ++i;
        } else if ((c == 0xC3) && i + 1 < text.size() &&
                   baseLetter(0xC0 + (static_cast<unsigned char>(text[i + 1]) & 0x3F)) != 0) {
            // In UTF-8 these letters are 0xC3 plus one byte: 0xA9 gives 0xE9, filed under 'e' with
            // accent byte 0x0F. Masking with 0x1F gives É (0xC9) the same byte, so case stays
            // ignored.
            const unsigned code = 0xC0 + (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            primary += static_cast<char>(0x61 + (baseLetter(code) - 'a'));
            secondary += static_cast<char>(0x06 + (code & 0x1F));
            i += 2;
        } else {
            // Everything else after the letters, by its bytes.
            primary += '\x7f';
            primary += static_cast<char>(c);
            secondary += '\x05';
            ++i;
        }
    }
    // The zero byte sorts below every unit's first byte, so a text that is a prefix of another
    // comes first, and accents decide only when the primaries tie.
    return primary + '\0' + secondary;
}

void FakePlatform::showModal(ModalDialog dialog) {
    // Scripts get the caller's own dialog object, so their changes are there when this returns.
    std::visit(Overloaded{
                   [&](frmAbout*) { ++aboutShown; },
                   [&](frmOptions* d) {
                       ++optionsShown;
                       if (onOptions)
                           onOptions(*d);
                   },
                   [&](frmProperties* d) {
                       ++propertiesShown;
                       if (onProperties)
                           onProperties(*d);
                   },
                   [&](frmDir* d) {
                       if (onDir)
                           onDir(*d);
                   },
               },
               dialog);
}

int FakePlatform::shellOpen(const std::string& verb, const std::string& file) {
    shellCalls.push_back({verb, file});
    if (shellResults.empty())
        return ShellResult::kStarted;
    int result = shellResults.front();
    shellResults.pop_front();
    return result;
}

bool FakePlatform::moveToTrash(const std::string& path) {
    // A refused file stays on disk and out of `trashed`.
    if (!trashWorks || trashRefuses.count(path) != 0)
        return false;
    trashed.push_back(path);
    // The trash takes the file away from its folder, as the desktop's would.
    return std::remove(path.c_str()) == 0;
}

std::vector<std::string> FakePlatform::texts() const {
    std::vector<std::string> out;
    for (const Box& b : boxes)
        out.push_back(b.text);
    return out;
}

} // namespace tunedeck::test
