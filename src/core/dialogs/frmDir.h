#pragma once

#include "models/Signal.h"

#include <string>
#include <vector>

namespace tunedeck {

class Platform;

// One line of the directory list: an open folder (the current path and its ancestors) or a sub-folder
// of the current path.
struct DirEntry {
    std::string path;
    std::string name; // "/" for the root
    int depth = 0;    // indent: 0 for the root
    bool open = false;
    bool operator==(const DirEntry&) const = default;
};

// The directory's absolute, tidied form without a trailing separator ("/" for the root), or "" when it is
// not an existing directory. "" itself means the root, the stored form of "/".
std::string normaliseDirectory(const std::string& directory);

// The directory list for `path` (as normaliseDirectory gives it): its ancestors from the root down, the
// path itself, then its visible sub-folders in `collate` order. Throws AppError when the path cannot be
// listed.
std::vector<DirEntry> listDirectory(const std::string& path, Platform& platform);

// The index in `volumes` of the mount point that holds `path` (the longest that is a whole-component
// prefix), or -1.
int volumeOf(const std::string& path, const std::vector<std::string>& volumes);

// The drives the chooser offers, from the mount points the desktop lists: the root first, then every other
// mount point that is a folder, once each, in byte order. Files bound over files (containers do this) are
// no place to choose a folder in.
std::vector<std::string> chooserDrives(const std::vector<std::string>& mountPoints);

// The directory chooser: a drive list (the mounted volumes) over a directory list.
class frmDir {
public:
    explicit frmDir(Platform& platform);

    // The caller sets it to the starting directory; after OK it holds the chosen one.
    std::string Directory;

    // Drive1: mount points, the root first.
    std::vector<std::string> drives;
    int driveIndex = -1;

    // Dir1: its current path (the opened folder), its lines and the highlighted line.
    std::string path;
    std::vector<DirEntry> entries;
    int listIndex = -1;

    // The path box under "Directory:": the opened folder, or a path the user typed or pasted, or the start
    // directory the list could not open. OK takes what it shows, never another folder.
    std::string lblPath;

    void Form_Load();
    // The user picked another drive in the drive list.
    void Drive1_Change(int index);
    // A single click only highlights a line; a double click opens it.
    void Dir1_Click(int index);
    void Dir1_DblClick(int index);
    // Enter or Right on the list: opens the highlighted line.
    void Dir1_Open();
    // Left or Backspace on the list: opens the parent of the opened folder.
    void Dir1_Up();
    // The user typed into the path box; the list follows only when the path is opened.
    void lblPath_Change(const std::string& text);
    // Enter in the path box: opens the typed path, or says why it cannot.
    void lblPath_Enter();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The front end refreshes its controls on `changed` and closes the window on `closeRequested`.
    Signal<> changed;
    Signal<> closeRequested;

private:
    // Makes `directory` Dir1's current path; throws AppError when it cannot be listed.
    void setPath(const std::string& directory);
    // Opens `directory`, or reports why not and leaves the list as it is.
    bool open(const std::string& directory);
    bool openTyped();

    Platform& platform_;
};

} // namespace tunedeck
