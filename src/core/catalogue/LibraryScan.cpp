#include "Form1.h"
#include "catalogue/Catalogue.h"
#include "catalogue/NodeKinds.h"
#include "catalogue/SongRows.h"
#include "models/TreePicture.h"
#include "platform/FolderPath.h"
#include "util/AsciiText.h"
#include "util/Fd.h"

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace tunedeck {

namespace {

// Hidden entries, "." and "..", and names that could not stand on a playlist line.
bool passedOver(const char* name) {
    return name[0] == '.' || std::strpbrk(name, "\r\n") != nullptr;
}

// Regular files and folders, following symbolic links; d_type saves the stat for plain entries.
enum class Kind { File, Folder, Other };

Kind kindOf(int dirfd, const dirent* entry) {
    switch (entry->d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st {};
        // A broken or looping link counts as a file: it then makes no row.
        if (::fstatat(dirfd, entry->d_name, &st, 0) != 0)
            return Kind::File;
        return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
    }
    default:
        return Kind::Other;
    }
}

// The kernel's own file systems hold no music, only views of running processes and devices: /proc/N/cwd
// would list the library a second time under a process number. A walk from the root passes them over.
bool isKernelView(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (fs.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
}

// One walk of scanFolder: its arguments, the folders already entered and when progress was last told.
struct FolderWalk {
    const Catalogue& catalogue;
    ListView& list;
    TreeView& tree;
    ScanOptions options;
    int& itemnumber;
    const ScanHooks& hooks;
    std::set<std::pair<dev_t, ino_t>> visited;
    std::chrono::steady_clock::time_point lastShown;
    int sinceCheck = 0;

    void tick() {
        if (!hooks.progress || ++sinceCheck < 256)
            return;
        sinceCheck = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown < std::chrono::milliseconds(100))
            return;
        lastShown = now;
        hooks.progress(itemnumber);
    }

    // Opens a folder to list it; none when it cannot be opened or was entered already.
    Fd enter(const std::string& path, bool& seen) {
        seen = false;
        Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid())
            return fd;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || isKernelView(fd.get()) ||
            !visited.emplace(st.st_dev, st.st_ino).second) {
            seen = true;
            return Fd();
        }
        return fd;
    }

    void walk(const std::string& category, int depth, Fd fd) {
        DIR* dir = ::fdopendir(fd.get());
        if (!dir)
            return;
        // The listing owns the descriptor from here on.
        const int dirfd = fd.release();
        const auto wantTag = catalogue::wantsTag(catalogue.settings().useTag, category);
        std::vector<std::string> folders;
        std::string songName;
        catalogue::SongFacts facts;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (passedOver(name))
                continue;
            const Kind kind = kindOf(dirfd, entry);
            if (kind == Kind::Folder) {
                folders.emplace_back(name);
                continue;
            }
            const std::size_t length = std::strlen(name);
            if (kind != Kind::File || !endsWithNoCase(std::string_view(name, length), ".mp3"))
                continue;
            songName.assign(name, length - 4);
            catalogue::probeSong(dirfd, name, wantTag, facts);
            // The row keeps the name's own ending, so a.mp3 and a.MP3 stay two songs.
            const std::string_view ending(name + length - 4, 4);
            if (facts.found) {
                try {
                    catalogue::makeRow(hooks.rowFormat(), songName, ending, category, list, options.rows,
                                       itemnumber, nullptr,
                                       catalogue.songFileName(songName, category, ending), facts);
                } catch (const AppError& e) {
                    hooks.rowFailed(e);
                }
            }
            ++itemnumber;
            tick();
        }
        ::closedir(dir);

        for (const std::string& name : folders) {
            const std::string sub = std::string(category).append("/").append(name);
            bool seen = false;
            Fd subfd = enter(catalogue.settings().musicFilesDir + sub, seen);
            if (seen)
                continue;
            if (depth < 3 && options.makeNodes) {
                TreeNode* parent = tree.find("Level" + std::to_string(depth + 1));
                TreeNode* node = tree.add(parent, "", name, TreePicture::ItemNode);
                node->tag = sub;
                tree.nodeChanged(node);
            }
            if (subfd.valid())
                walk(sub, depth + 1, std::move(subfd));
        }
    }

    void run(const std::string& category, int depth) {
        ListView::Batch update(list);
        // Filling in walk order and arranging once costs one sort instead of a placement per row.
        const bool wasSorted = list.sorted();
        list.setSorted(false);
        bool seen = false;
        if (Fd fd = enter(folderPath(catalogue.settings().musicFilesDir + category), seen); fd.valid())
            walk(category, depth, std::move(fd));
        list.setSorted(wasSorted);
    }
};

} // namespace

void Catalogue::scanFolder(const std::string& category, int depth, ListView& list, TreeView& tree,
                           ScanOptions options, int& itemnumber, const ScanHooks& hooks) const {
    FolderWalk walk{*this, list, tree, options, itemnumber, hooks, {}, std::chrono::steady_clock::now(), 0};
    walk.run(category, depth);
}

ScanHooks Form1::scanHooks(std::string progressPrefix) {
    ScanHooks hooks;
    hooks.rowFormat = [this] { return rowFormat(); };
    hooks.rowFailed = [this](const AppError& e) { report(e); };
    // With a prefix, panel 1 counts the songs found as the walk goes.
    if (!progressPrefix.empty())
        hooks.progress = [this, prefix = std::move(progressPrefix)](int counted) {
            StatusBar1.setPanelText(1, prefix + " " + std::to_string(counted));
            platform.doEvents();
        };
    return hooks;
}

void Form1::scanFolder(const std::string& category, int depth, ListView& list, ScanOptions options,
                       int& itemnumber) {
    catalogue.scanFolder(category, depth, list, playlistview, options, itemnumber, scanHooks({}));
}

void Form1::buildTree() {
    struct Fixed {
        const char* parent;
        const char* key;
        const char* text;
        int image;
    };
    static constexpr Fixed kFixed[] = {
        {nullptr, kGroupTag, "Groups", TreePicture::TopNode},
        {nullptr, kPersonalTag, "Personal Playlists", TreePicture::TopNode},
        {kGroupTag, "Level3", "Albums", TreePicture::GroupNode},
        {kGroupTag, "Level2", "Artists", TreePicture::GroupNode},
        {kGroupTag, "Level1", "Categories", TreePicture::GroupNode},
    };
    for (const Fixed& f : kFixed) {
        TreeNode* parent = f.parent ? playlistview.find(f.parent) : nullptr;
        TreeNode* node = playlistview.add(parent, f.key, f.text, f.image, TreePicture::OpenNode);
        node->tag = kGroupTag;
        playlistview.nodeChanged(node);
    }

    int counter = 0;
    // Panel 1 holds "Loading..." or "Refreshing..." as the caller set it; the walk adds its count.
    catalogue.scanFolder("", 0, songview, playlistview, {RowOptions::library(), true}, counter,
                         scanHooks(StatusBar1.panelText(1)));

    listPlaylists(settings.playlistDir + "/");
}

void Form1::listPlaylists(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    TreeNode* parent = playlistview.find(kPersonalTag);
    const int dirfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        const std::size_t length = std::strlen(name);
        // UTF-8 playlists (".m3u8") are playlists too; the node's text is the name less its extension.
        const std::size_t extension = endsWithNoCase(std::string_view(name, length), ".m3u")    ? 4
                                      : endsWithNoCase(std::string_view(name, length), ".m3u8") ? 5
                                                                                                : 0;
        if (name[0] == '.' || extension == 0 || kindOf(dirfd, entry) != Kind::File)
            continue;
        TreeNode* node = playlistview.add(parent, folder + name, std::string(name, length - extension),
                                          TreePicture::ItemNode);
        node->tag = kPersonalTag;
        playlistview.nodeChanged(node);
    }
    ::closedir(dir);
}

void Form1::itemrefresh_Click() {
    StatusBar1.setPanelText(1, "Refreshing...");
    StatusBar1.setPanelText(2, "");
    platform.setBusy(true);
    platform.doEvents();
    songview.clear();
    songview2.clear();
    playlistview.clear();
    currentNode = nullptr;
    songview2.setListTag("");
    platform.doEvents();
    buildTree();
    updatePanel1();
    platform.doEvents();
    platform.setBusy(false);
}

} // namespace tunedeck
