#include "catalogue/FolderListing.h"

#include "util/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace tunedeck::catalogue {

namespace {

// Hidden entries, "." and "..", and names that could not stand on a playlist line.
bool passedOver(const char* name) {
    return name[0] == '.' || std::strpbrk(name, "\r\n") != nullptr;
}

// Regular files and folders, following symbolic links; d_type saves the stat for plain entries.
enum class Kind { File, Folder, Other };

Kind kindOf(int dirfd, const char* name, unsigned char type) {
    switch (type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st {};
        // A broken or looping link counts as a file: it then makes no row.
        if (::fstatat(dirfd, name, &st, 0) != 0)
            return Kind::File;
        return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
    }
    default:
        return Kind::Other;
    }
}

// Calls `take(name, type)` for every entry of the folder, read straight from the handle (which stays
// open): no directory stream to make and drop for every folder of a walk.
template <class Take> void forEachEntry(int dirfd, Take take) {
    thread_local std::unique_ptr<char[]> buffer;
    constexpr std::size_t kBuffer = 32 * 1024;
    if (!buffer)
        buffer = std::make_unique<char[]>(kBuffer);
    for (;;) {
        const ssize_t got = ::getdents64(dirfd, buffer.get(), kBuffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            take(entry->d_name, entry->d_type);
            at += entry->d_reclen;
        }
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

// Orders items by the collation key of their names.
template <class T, class Name> void sortByName(std::vector<T>& items, const NameOrder& order, Name name) {
    if (items.size() < 2)
        return;
    std::vector<std::string_view> names;
    names.reserve(items.size());
    for (const T& item : items)
        names.push_back(name(item));
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t i : order.order(names))
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// Opens a sub-folder of the folder `dirfd` stands for, setting its state and id.
Fd openListed(int dirfd, ListedFolder& folder) {
    bool passed = false;
    Fd sub = openFolder(dirfd, folder.name.c_str(), folder.id, passed, &folder.stamp);
    folder.state = sub.valid() ? ListedFolder::State::Open
                   : passed    ? ListedFolder::State::Passed
                               : ListedFolder::State::Unopened;
    return sub;
}

} // namespace

bool isFileEntry(int dirfd, const dirent* entry) {
    return kindOf(dirfd, entry->d_name, entry->d_type) == Kind::File;
}

Fd openFolder(int dirfd, const char* path, FolderId& id, bool& passed, FolderStamp* stamp) {
    passed = false;
    Fd fd(::openat(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || isKernelView(fd.get())) {
        passed = true;
        return Fd();
    }
    id = {st.st_dev, st.st_ino};
    if (stamp)
        *stamp = stampOf(st);
    return fd;
}

FolderListing listFolder(Fd fd, TagRead wantTag, const NameOrder& names, Subfolders subfolders) {
    FolderListing listing;
    const int dirfd = fd.get();
    // The songs' names lie in one buffer until their order is known; each then becomes its song's own
    // string once, the one its row keeps.
    struct Span {
        std::size_t from;
        std::size_t length;
        Listed listed;
    };
    std::string bytes;
    std::vector<Span> spans;
    forEachEntry(dirfd, [&](const char* name, unsigned char type) {
        if (passedOver(name))
            return;
        const Kind kind = kindOf(dirfd, name, type);
        if (kind == Kind::Folder) {
            listing.folders.push_back({name, ListedFolder::State::Passed, {}, {}});
            return;
        }
        const std::size_t length = std::strlen(name);
        if (kind == Kind::File && endsWithNoCase(std::string_view(name, length), ".mp3")) {
            spans.push_back({bytes.size(), length, type == DT_REG ? Listed::Regular : Listed::Unknown});
            bytes.append(name, length);
        }
    });

    std::vector<std::string_view> songNames;
    songNames.reserve(spans.size());
    for (const Span& span : spans)
        songNames.push_back(std::string_view(bytes).substr(span.from, span.length - 4));
    listing.songs.reserve(spans.size());
    const std::vector<std::size_t> order = names.order(songNames);
    for (const std::size_t i : order)
        listing.songs.push_back({bytes.substr(spans[i].from, spans[i].length), {}});
    sortByName(listing.folders, names, [](const ListedFolder& f) { return std::string_view(f.name); });

    for (std::size_t k = 0; k < order.size(); ++k)
        probeSong(dirfd, listing.songs[k].name.c_str(), wantTag, listing.songs[k].facts,
                  spans[order[k]].listed);
    if (subfolders == Subfolders::Later && !listing.folders.empty()) {
        for (ListedFolder& folder : listing.folders)
            folder.state = ListedFolder::State::Unchecked;
        listing.folder = std::move(fd);
        return listing;
    }
    for (ListedFolder& folder : listing.folders)
        openListed(dirfd, folder);
    return listing;
}

Fd openSubfolder(const FolderListing& listing, ListedFolder& folder) {
    return openListed(listing.folder.get(), folder);
}

} // namespace tunedeck::catalogue
