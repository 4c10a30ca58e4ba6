#include "FakePlatform.h"

#include <cctype>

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

std::vector<std::string> FakePlatform::texts() const {
    std::vector<std::string> out;
    for (const Box& b : boxes)
        out.push_back(b.text);
    return out;
}

} // namespace tunedeck::test
