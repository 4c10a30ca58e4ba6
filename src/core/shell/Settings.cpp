#include "Form1.h"

#include "platform/AppError.h"
#include "shell/IniFile.h"
#include "shell/SettingValues.h"
#include "shell/Settings.h"

namespace tunedeck {

namespace {

// The platform's reader hands back at most this many characters of a value.
constexpr std::size_t kMaxSettingLength = 254;

// The two folders come back whole: a path cut short names another folder, or none.
bool isFolderKey(const std::string& section, const std::string& key) {
    return IniFile::sameName(section, "Options") &&
           (IniFile::sameName(key, "Songs Directory") || IniFile::sameName(key, "Playlist Directory"));
}

} // namespace

std::string readSettingFile(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& def) {
    std::optional<std::string> value = IniFile::load(path).value(section, key);
    const std::string& text = value ? *value : def;
    return cutAndTrim(text, isFolderKey(section, key) ? text.size() : kMaxSettingLength);
}

std::string Form1::readSetting(const std::string& section, const std::string& key, const std::string& def) {
    return readSettingFile(settingsPath, section, key, def);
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
