/*
 * Chooses where the program's own files and the songs folder lie. Both file locations try the
 * program folder first and fall back to configFile, which makes the user's configuration folder
 * only when it is needed.
 */
#include "shell/AppFiles.h"

#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunedeck {

namespace {

namespace fs = std::filesystem;

// Making a file in a folder takes search permission as well as write permission, hence X_OK.
bool writableFolder(const std::string& folder) {
    struct stat st {};
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string join(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

std::string configFile(Platform& platform, const std::string& name) {
    std::string folder = platform.userConfigFolder();
    std::error_code ec;
    // A folder that cannot be made leaves the path as it is: reads give the defaults, writes fail quietly.
    fs::create_directories(folder, ec);
    return join(folder, name);
}

} // namespace

std::string settingsFileLocation(Platform& platform) {
    const std::string folder = platform.programFolder();
    if (writableFolder(folder))
        return join(folder, "tunedeck.ini");
    // An existing file is used even where it cannot be written, so settings placed beside the
    // program are still read. The error code keeps a failed check from throwing.
    std::error_code ec;
    if (!folder.empty() && fs::is_regular_file(join(folder, "tunedeck.ini"), ec))
        return join(folder, "tunedeck.ini");
    return configFile(platform, "tunedeck.ini");
}

std::string tempPlaylistLocation(Platform& platform) {
    // Unlike the settings, a temp.m3u left in a read-only folder is of no use: it must be rewritten.
    const std::string folder = platform.programFolder();
    if (writableFolder(folder))
        return join(folder, "temp.m3u");
    return configFile(platform, "temp.m3u");
}

std::string homeFolder() {
    std::string home;
    // An empty HOME counts as unset. The passwd entry lies in storage the library may reuse, so
    // the name is copied at once.
    if (const char* env = std::getenv("HOME"); env && *env)
        home = env;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    // Stops at one character, so that "/" stays the root.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string defaultSongsFolder(Platform& platform) {
    const std::string home = homeFolder();
    // Trailing separators go first, or "/home/u/" would not equal the home "/home/u" and the whole
    // home would become the songs folder.
    std::string music = platform.musicFolder();
    while (music.size() > 1 && music.back() == '/')
        music.pop_back();
    if (music.empty() || music == home || music == "/")
        return home + "/Music";
    return music;
}

} // namespace tunedeck
