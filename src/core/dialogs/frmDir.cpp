#include "dialogs/frmDir.h"

#include "platform/AppError.h"
#include "platform/ErrorReport.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace tunedeck {

namespace fs = std::filesystem;

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/music/jazz" gives "/music", while "/music" has its only slash at 0 and gives "/", which ends
// the climb in listDirectory.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A path pasted with the line break it was copied with, or typed with blanks around it.
std::string typedPath(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

// Returns an absolute path without a trailing slash, or an empty string when the path is relative
// or no directory. An empty input means the root. "/music/../songs/" becomes "/songs/" and then
// "/songs".
std::string normaliseDirectory(const std::string& directory) {
    if (directory.empty())
        return "/";
    if (directory.front() != '/')
        return {};
    std::string tidy = fs::path(directory).lexically_normal().string();
    while (tidy.size() > 1 && tidy.back() == '/')
        tidy.pop_back();
    return isDirectory(tidy) ? tidy : std::string();
}

std::vector<DirEntry> listDirectory(const std::string& path, Platform& platform) {
    std::vector<DirEntry> out;
    // The open folders, root first.
    std::vector<std::string> chain;
    // Needs a path as normaliseDirectory returns it; for "/a/b" the chain is "/a/b", "/a", "/",
    // then reversed, so that the index of a folder is its depth.
    for (std::string p = path; p != "/"; p = parentOf(p))
        chain.push_back(p);
    chain.push_back("/");
    std::reverse(chain.begin(), chain.end());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::string& p = chain[i];
        out.push_back({p, p == "/" ? "/" : p.substr(p.find_last_of('/') + 1), static_cast<int>(i), true});
    }

    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        throw AppError::fromErrno(errno);
    struct Child {
        std::string key;
        DirEntry entry;
    };
    std::vector<Child> children;
    const int depth = static_cast<int>(chain.size());
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // must be zero before each call.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Dot folders are the desktop's hidden ones.
        if (name.empty() || name.front() == '.')
            continue;
        const std::string child = join(path, name);
        // Links and entries of unknown type need a stat, which follows a link to its target; other
        // types are settled without one.
        if (e->d_type == DT_DIR || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && isDirectory(child)))
            children.push_back({platform.collationKey(name), {child, name, depth, false}});
        // The stat in isDirectory may have left an errno behind, for instance from a dangling
        // link, which would pass for a failed read.
        errno = 0;
    }
    // Saved first, as closedir may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw AppError::fromErrno(error);
    // Names with equal collation keys fall back to byte order, so the list comes out the same each
    // time.
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        return a.key != b.key ? a.key < b.key : a.entry.name < b.entry.name;
    });
    for (Child& c : children)
        out.push_back(std::move(c.entry));
    return out;
}

std::vector<std::string> chooserDrives(const std::vector<std::string>& mountPoints) {
    std::vector<std::string> out{"/"};
    for (const std::string& root : mountPoints)
        if (root != "/" && isDirectory(root) && std::find(out.begin(), out.end(), root) == out.end())
            out.push_back(root);
    // The root stays first; only the mount points after it are sorted.
    std::sort(out.begin() + 1, out.end());
    return out;
}

// The index of the longest volume that holds the path, or -1 when none does. With "/" and
// "/mnt/usb", the path "/mnt/usb/songs" gives the second.
int volumeOf(const std::string& path, const std::vector<std::string>& volumes) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::string& v = volumes[i];
        // The slash test keeps "/mnt/usb2" from counting as inside "/mnt/usb".
        const bool holds = v == "/" || path == v || (path.starts_with(v) && path[v.size()] == '/');
        if (holds && (best < 0 || v.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = v.size();
        }
    }
    return best;
}

frmDir::frmDir(Platform& platform) : platform_(platform) {}

void frmDir::setPath(const std::string& directory) {
    const std::string tidy = normaliseDirectory(directory);
    if (tidy.empty())
        throw AppError(ENOENT, "Path not found");
    // Listed before any member changes: if this throws, the chooser still shows the previous
    // folder with matching lines and drive.
    std::vector<DirEntry> lines = listDirectory(tidy, platform_);
    path = tidy;
    entries = std::move(lines);
    listIndex = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == path)
            listIndex = static_cast<int>(i);
    lblPath = path;
    driveIndex = volumeOf(path, drives);
}

void frmDir::Form_Load() {
    drives = platform_.volumes();
    // Before the start directory is tried, the list stands where the program runs, as the standard
    // directory list does.
    std::error_code ec;
    const std::string here = fs::current_path(ec).string();
    try {
        setPath(ec ? "/" : here);
    } catch (const AppError&) {
        try {
            setPath("/");
        } catch (const AppError&) {
        }
    }
    try {
        setPath(Directory);
    } catch (const AppError&) {
        // A start directory not made yet (the first start's playlist folder) or gone: the list shows the
        // nearest folder that is there, but the box keeps the start directory, so OK keeps it too instead
        // of taking whatever folder the list stands in.
        if (!Directory.empty() && Directory.front() == '/') {
            for (std::string up = parentOf(Directory); !up.empty(); up = parentOf(up)) {
                try {
                    setPath(up);
                    break;
                } catch (const AppError&) {
                }
                if (up == "/")
                    break;
            }
        }
        lblPath = Directory;
    }
    changed();
}

void frmDir::Drive1_Change(int index) {
    if (index < 0 || index >= static_cast<int>(drives.size()) || index == driveIndex)
        return;
    try {
        setPath(drives[static_cast<std::size_t>(index)]);
    } catch (const AppError& e) {
        // A drive that cannot be read: say so and stay on the folder shown, so the chooser stays usable.
        reportError(platform_, errors::following(e.what()));
        driveIndex = volumeOf(path, drives);
    }
    changed();
}

void frmDir::Dir1_Click(int index) {
    if (index >= 0 && index < static_cast<int>(entries.size()))
        listIndex = index;
    changed();
}

void frmDir::Dir1_DblClick(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    // A copy, since setPath replaces the entries that hold this string.
    const std::string target = entries[static_cast<std::size_t>(index)].path;
    try {
        setPath(target);
    } catch (const AppError& e) {
        reportError(platform_, errors::following(e.what()));
    }
    changed();
}

bool frmDir::open(const std::string& directory) {
    try {
        setPath(directory);
        return true;
    } catch (const AppError& e) {
        reportError(platform_, errors::following(e.what()));
        return false;
    }
}

void frmDir::Dir1_Open() {
    if (listIndex >= 0 && listIndex < static_cast<int>(entries.size()))
        Dir1_DblClick(listIndex);
}

void frmDir::Dir1_Up() {
    if (path != "/" && open(parentOf(path)))
        changed();
}

void frmDir::lblPath_Change(const std::string& text) {
    lblPath = text;
}

void frmDir::lblPath_Enter() {
    if (openTyped())
        lblPath = path;
    changed();
}

bool frmDir::openTyped() {
    // An emptied box names no folder: it is not the root's stored form here.
    const std::string typed = typedPath(lblPath);
    if (typed.empty()) {
        reportError(platform_, errors::following("Path not found"));
        return false;
    }
    return open(typed);
}

void frmDir::cmdOK_Click() {
    // The folder the box shows: the opened one (not a line merely highlighted), the start directory the
    // list could not open, kept as it was, or a typed one, once it opens.
    if (lblPath == path) {
        Directory = path;
    } else if (lblPath != Directory) {
        if (!openTyped()) {
            changed();
            return;
        }
        Directory = path;
    }
    closeRequested();
}

void frmDir::cmdCancel_Click() {
    closeRequested();
}

} // namespace tunedeck
