#include "FakePlatform.h"

#include <cctype>
#include <cstdio>

namespace tunedeck::test {

MsgResult FakePlatform::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                   const std::string& title) {
    boxes.push_back({text, buttons, icon, title});
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (answers.empty())
        return defaultAnswer;
    MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string FakePlatform::collationKey(const std::string& text) {
    // Case-folded bytes: enough order for tests that do not depend on a locale.
    std::string key(text);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void FakePlatform::showModal(ModalDialog dialog) {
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
    if (!trashWorks)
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
