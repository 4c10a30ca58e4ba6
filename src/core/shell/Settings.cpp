#include "Form1.h"

#include "platform/AppError.h"
#include "shell/IniFile.h"
#include "shell/SettingValues.h"

namespace tunedeck {

namespace {

// The platform's reader hands back at most this many characters of a value.
constexpr std::size_t kMaxSettingLength = 254;

} // namespace

std::string Form1::readSetting(const std::string& section, const std::string& key, const std::string& def) {
    std::optional<std::string> value = IniFile::load(settingsPath).value(section, key);
    return cutAndTrim(value ? *value : def, kMaxSettingLength);
}

void Form1::writeSetting(const std::string& section, const std::string& key, const std::string& value) {
    IniFile file = IniFile::load(settingsPath);
    file.setValue(section, key, value);
    try {
        file.save(settingsPath);
    } catch (const AppError&) {
        // Settings that cannot be saved are lost silently; the next start uses the defaults again.
    }
}

} // namespace tunedeck
