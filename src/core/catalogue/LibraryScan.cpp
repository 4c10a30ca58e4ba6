#include "Form1.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FolderListing.h"
#include "catalogue/FolderPool.h"
#include "catalogue/NodeKinds.h"
#include "catalogue/SongRows.h"
#include "models/TreePicture.h"
#include "platform/FolderPath.h"
#include "util/AsciiText.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace tunedeck {

namespace {

using catalogue::FolderId;
using catalogue::FolderListing;
using catalogue::ListedFolder;

// Where the file system counts a folder's sub-folders in its links (2 for a folder without any), a folder
// that holds none is listed on the calling thread: the listing threads would only cost their start.
bool hasSubfolders(const Fd& folder) {
    struct stat st {};
    return ::fstat(folder.get(), &st) != 0 || st.st_nlink != 2;
}

// One walk of scanFolder: its arguments, the folders already entered and when progress was last told. The
// folders are listed as the walk reaches them, or ahead of it by a FolderPool; either way the walk takes
// them in the same order and makes the same rows and nodes.
struct FolderWalk {
    FolderWalk(const Catalogue& c, ListView& l, TreeView& t, ScanOptions o, int& n, const ScanHooks& h)
        : catalogue(c), list(l), tree(t), options(o), itemnumber(n), hooks(h) {}

    const Catalogue& catalogue;
    ListView& list;
    TreeView& tree;
    ScanOptions options;
    int& itemnumber;
    const ScanHooks& hooks;
    std::set<FolderId> visited;
    std::chrono::steady_clock::time_point lastShown = std::chrono::steady_clock::now();
    int sinceCheck = 0;
    bool stopped = false;
    catalogue::TagRead subTag = catalogue::TagRead::None;
    catalogue::FolderPool* pool = nullptr;
    std::optional<catalogue::NameOrder> names;
    WalkTimes times;
    std::string rowName;
    // How much the walk's first folder adds to a category path to make the path the folders are opened by.
    std::size_t rootLength = 0;

    // Whether a path of `categoryLength` bytes past the songs folder is too long to open by its name. The
    // listing threads open folders by such paths and pass over the same ones.
    bool tooLong(std::size_t categoryLength) const { return rootLength + categoryLength >= PATH_MAX; }

    void leftOut(const std::string& category, std::string_view name = {}) const {
        if (hooks.pathTooLong)
            hooks.pathTooLong(catalogue.settings().musicFilesDir + category +
                              (name.empty() ? "" : "/" + std::string(name)));
    }

    // Tells the count when the last time is long enough ago; false once the walk is to stop.
    bool showProgress() {
        if (hooks.stopped && hooks.stopped())
            stopped = true;
        const auto now = std::chrono::steady_clock::now();
        if (!stopped && hooks.progress && now - lastShown >= std::chrono::milliseconds(100)) {
            lastShown = now;
            hooks.progress(itemnumber);
        }
        return !stopped;
    }

    void tick() {
        if (++sinceCheck < 256)
            return;
        sinceCheck = 0;
        showProgress();
    }

    FolderListing listingOf(const ListedFolder& sub, Fd folder) {
        if (pool) {
            const auto asked = std::chrono::steady_clock::now();
            FolderListing listing = pool->take(sub.id, [this] { return showProgress(); });
            times.waited += std::chrono::steady_clock::now() - asked;
            return listing;
        }
        return catalogue::listFolder(std::move(folder), subTag, *names, catalogue::Subfolders::Later);
    }

    void walk(FolderListing listing, const std::string& category, int depth) {
        const auto rowsBegun = std::chrono::steady_clock::now();
        // A tag's names are looked up in the shared pool some songs ahead: first where they lie, then
        // what lies there.
        const auto ahead = [&](std::size_t at, SharedText::Stage stage) {
            if (at < listing.songs.size() && listing.songs[at].facts.hasTag) {
                SharedText::prefetch(listing.songs[at].facts.tag.artist, stage);
                SharedText::prefetch(listing.songs[at].facts.tag.album, stage);
            }
        };
        for (std::size_t i = 0; i < listing.songs.size(); ++i) {
            if (stopped)
                return;
            ahead(i + 6, SharedText::Stage::Slot);
            ahead(i + 3, SharedText::Stage::Text);
            catalogue::ListedSong& song = listing.songs[i];
            if (song.facts.found && tooLong(category.size() + 1 + song.name.size())) {
                leftOut(category, song.name);
            } else if (song.facts.found) {
                // The row keeps the name's own ending, so a.mp3 and a.MP3 stay two songs; the listing's
                // string, less the ending, becomes the row's name.
                const std::size_t length = song.name.size();
                char endingBytes[4];
                song.name.copy(endingBytes, sizeof endingBytes, length - 4);
                const std::string_view ending(endingBytes, sizeof endingBytes);
                // The row takes the name over; a failed row is told by its file's name, kept in a buffer
                // that is reused from song to song.
                rowName.assign(song.name);
                song.name.resize(length - 4);
                try {
                    catalogue::makeRow(hooks.rowFormat(), std::move(song.name), ending, category, list,
                                       options.rows, itemnumber, nullptr, catalogue.settings().musicFilesDir,
                                       song.facts);
                } catch (const AppError& e) {
                    const int unread = song.facts.tagError;
                    hooks.rowFailed({catalogue.settings().musicFilesDir + category + "/" + rowName,
                                     e.number(), unread != 0 ? std::strerror(unread) : ""});
                }
            }
            ++itemnumber;
            tick();
        }
        // The songs are rows now; only the folders are still needed while the walk goes deeper.
        listing.songs = {};
        times.rows += std::chrono::steady_clock::now() - rowsBegun;

        for (ListedFolder& sub : listing.folders) {
            if (stopped)
                return;
            // A walk without threads opens each sub-folder once, from its parent's handle, as it comes to it.
            Fd folder;
            if (sub.state == ListedFolder::State::Unchecked)
                folder = catalogue::openSubfolder(listing, sub);
            const std::string subCategory = std::string(category).append("/").append(sub.name);
            // Past PATH_MAX a folder opens from its parent's handle, but nothing that takes the path does
            // (a player given a playlist line, the watch, Properties): it is left out, whichever walk.
            if (sub.state != ListedFolder::State::Passed && tooLong(subCategory.size())) {
                folder = Fd();
                sub.state = ListedFolder::State::Unopened;
                leftOut(subCategory);
            }
            const bool passed = sub.state == ListedFolder::State::Passed ||
                                (sub.state == ListedFolder::State::Open && !visited.insert(sub.id).second);
            if (passed && !hooks.folderMet)
                continue;
            if (passed || sub.state != ListedFolder::State::Open) {
                if (hooks.folderMet)
                    hooks.folderMet(subCategory, false, {});
                if (passed)
                    continue;
            }
            if (depth < 3 && options.makeNodes) {
                TreeNode* parent = tree.find("Level" + std::to_string(depth + 1));
                TreeNode* node = tree.add(parent, "", sub.name, TreePicture::ItemNode);
                node->tag = subCategory;
                tree.nodeChanged(node);
            }
            // A folder that cannot be opened has its node and lists as empty.
            if (sub.state == ListedFolder::State::Open) {
                if (hooks.folderMet)
                    hooks.folderMet(subCategory, true, sub.stamp);
                walk(listingOf(sub, std::move(folder)), subCategory, depth + 1);
            }
        }
    }

    void run(const std::string& category, int depth, int threads) {
        times.begun = std::chrono::steady_clock::now();
        times.threads = threads;
        runBatch(category, depth, threads);
        times.ended = std::chrono::steady_clock::now();
    }

    void runBatch(const std::string& category, int depth, int threads) {
        ListView::Batch update(list);
        // A node a folder: the views take them in bunches.
        std::optional<TreeView::Batch> nodes;
        if (options.makeNodes)
            nodes.emplace(tree);
        // Each file is walked once, so a walk into an empty list makes no key twice.
        ListView::FreshKeys fresh(list);
        // Filling in walk order and arranging once costs one sort instead of a placement per row.
        const bool wasSorted = list.sorted();
        list.setSorted(false);
        const std::string path = folderPath(catalogue.settings().musicFilesDir + category);
        rootLength = path.size() - category.size();
        const bool useTag = catalogue.settings().useTag;
        subTag = catalogue::wantsTag(useTag, "/");
        FolderId id;
        bool passed = false;
        FolderStamp stamp;
        if (Fd fd = catalogue::openFolder(AT_FDCWD, path.c_str(), id, passed, &stamp); fd.valid()) {
            visited.insert(id);
            if (hooks.folderMet)
                hooks.folderMet(category, true, stamp);
            names.emplace(hooks.nameKey);
            const auto tag = catalogue::wantsTag(useTag, category);
            if (threads > 1 && !hasSubfolders(fd))
                threads = 1;
            if (threads > 1) {
                catalogue::FolderPool folders(threads, subTag, *names);
                pool = &folders;
                folders.start(std::move(fd), path, id, tag);
                walk(folders.take(id, [this] { return showProgress(); }), category, depth);
                pool = nullptr;
            } else {
                walk(catalogue::listFolder(std::move(fd), tag, *names, catalogue::Subfolders::Later),
                     category, depth);
            }
        }
        times.walked = std::chrono::steady_clock::now();
        list.setSorted(wasSorted);
    }
};

int effectiveThreads(int walkThreads) {
    return walkThreads > 0 ? walkThreads : catalogue::walkThreadsFor(std::thread::hardware_concurrency());
}

} // namespace

WalkTimes Catalogue::scanFolder(const std::string& category, int depth, ListView& list, TreeView& tree,
                                ScanOptions options, int& itemnumber, const ScanHooks& hooks) const {
    FolderWalk walk{*this, list, tree, options, itemnumber, hooks};
    walk.run(category, depth, effectiveThreads(walkThreads));
    return walk.times;
}

ScanHooks Form1::scanHooks(std::string progressPrefix, WalkFailures& failures) {
    ScanHooks hooks;
    hooks.rowFormat = [this] { return rowFormat(); };
    hooks.rowFailed = [&failures](const errors::SongNotRead& song) { failures.unread.push_back(song); };
    hooks.pathTooLong = [&failures](const std::string& path) { failures.tooLong.push_back(path); };
    hooks.nameKey = [this](const std::string& name) { return platform.collationKey(name); };
    hooks.stopped = [this] { return closing; };
    // With a prefix, panel 1 counts the songs found as the walk goes.
    if (!progressPrefix.empty())
        hooks.progress = [this, prefix = std::move(progressPrefix)](int counted) {
            StatusBar1.setPanelText(1, prefix + " " + std::to_string(counted));
            platform.doEvents();
        };
    return hooks;
}

void Form1::reportWalkFailures(const WalkFailures& failures) {
    if (!failures.unread.empty())
        report(errors::songsNotRead(failures.unread));
    if (!failures.tooLong.empty())
        report(errors::pathsTooLong(failures.tooLong));
}

void Form1::scanFolder(const std::string& category, int depth, ListView& list, ScanOptions options,
                       int& itemnumber) {
    WalkFailures failures;
    catalogue.scanFolder(category, depth, list, playlistview, options, itemnumber, scanHooks({}, failures));
    reportWalkFailures(failures);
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
    // Panel 1 holds "Loading..." or "Refreshing..." as the caller set it; the walk adds its count. The
    // folders it comes to are the ones to watch.
    WalkFailures failures;
    ScanHooks hooks = scanHooks(StatusBar1.panelText(1), failures);
    followed.folders.clear();
    hooks.folderMet = [this](const std::string& category, bool entered, const FolderStamp& opened) {
        FollowedFolders::Folder& folder = followed.folders[category];
        folder.entered = entered;
        folder.stamp = opened;
    };
    lastWalk =
        catalogue.scanFolder("", 0, songview, playlistview, {RowOptions::library(), true}, counter, hooks);
    // The library walk's listings, sort keys and listing threads' heaps are freed now, but the allocator
    // keeps them; hand them back, or the program holds the walk's peak for the rest of the run.
    ::malloc_trim(0);
    reportWalkFailures(failures);

    listPlaylists(settings.playlistDir + "/");
}

void Form1::listPlaylists(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    struct Found {
        std::string name;
        std::size_t extension;
    };
    std::vector<Found> found;
    const int dirfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        const std::size_t length = std::strlen(name);
        // UTF-8 playlists (".m3u8") are playlists too; the node's text is the name less its extension.
        const std::size_t extension = endsWithNoCase(std::string_view(name, length), ".m3u")    ? 4
                                      : endsWithNoCase(std::string_view(name, length), ".m3u8") ? 5
                                                                                                : 0;
        if (name[0] == '.' || extension == 0 || !catalogue::isFileEntry(dirfd, entry))
            continue;
        found.push_back({std::string(name, length), extension});
    }
    ::closedir(dir);

    // In the order the songs' folders are listed in: by the names the nodes show.
    std::vector<std::string_view> texts;
    texts.reserve(found.size());
    for (const Found& f : found)
        texts.emplace_back(std::string_view(f.name).substr(0, f.name.size() - f.extension));
    TreeNode* parent = playlistview.find(kPersonalTag);
    const catalogue::NameOrder order([this](const std::string& name) { return platform.collationKey(name); });
    for (const std::size_t i : order.order(texts)) {
        TreeNode* node =
            playlistview.add(parent, folder + found[i].name, std::string(texts[i]), TreePicture::ItemNode);
        node->tag = kPersonalTag;
        playlistview.nodeChanged(node);
    }
}

void Form1::itemrefresh_Click() {
    refreshKeepingPlace();
}

} // namespace tunedeck
