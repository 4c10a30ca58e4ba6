#include "catalogue/FolderFollowing.h"

#include "Form1.h"
#include "catalogue/FolderListing.h"
#include "catalogue/NameOrder.h"
#include "catalogue/NodeKinds.h"
#include "models/TreePicture.h"
#include "platform/FileIdentity.h"
#include "util/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tunedeck {

namespace {

// A path of parts put together in one string, without a temporary for each join.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    std::string path;
    path.reserve(size);
    for (const std::string_view part : parts)
        path.append(part);
    return path;
}

} // namespace

FolderStamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return stampOf(st);
}

// What one batch of events, or one look of the timer, says changed.
struct FolderChangeSet {
    // Overflow: anything may have changed.
    bool everything = false;
    bool songsGone = false;
    // Folders of the songs folder's tree to list again, by category path.
    std::set<std::string, std::less<>> touched;
    // Those where a song may have gone: a song's removal was told, or nothing was told of what changed (the
    // timer). Only their rows are looked through for songs no longer there.
    std::set<std::string, std::less<>> thinned;
    bool allThinned = false;
    // Folders whose own watch ended (deleted or moved away): one there again is another folder now.
    std::set<std::string, std::less<>> replaced;
    // Song files written in them (a tag changed): their rows are made again.
    std::set<std::string> written; // full paths
    // The two halves of a move, by full path: what was selected at the one is selected at the other.
    std::vector<std::pair<std::string, std::string>> moves;
    bool playlists = false;
    std::vector<std::pair<std::string, std::string>> playlistMoves; // names in the playlist folder
};

namespace {

constexpr const char* kLimitNotice =
    "Some folders are not watched for changes: the system allows no more watches. Tunedeck looks at them "
    "every few seconds instead. To allow more: sudo sysctl fs.inotify.max_user_watches=524288";

std::string noEventsNotice(const std::string& path) {
    return "The folder '" + path +
           "' does not report its changes (a network or FUSE file system). Tunedeck looks at it every few "
           "seconds instead.";
}

std::string songsGoneNotice(const std::string& path) {
    return "The songs folder '" + path +
           "' is not available.  Tunedeck will show its songs again when it comes back.";
}

// The playlist files' endings; the node shows the name without it. 0 for any other name.
std::size_t playlistEnding(std::string_view name) {
    if (name.empty() || name[0] == '.')
        return 0;
    return endsWithNoCase(name, ".m3u") ? 4 : endsWithNoCase(name, ".m3u8") ? 5 : 0;
}

int levelOf(std::string_view category) {
    return static_cast<int>(std::count(category.begin(), category.end(), '/'));
}

// True when `category` is `folder` or lies below it.
bool within(std::string_view category, std::string_view folder) {
    return category.substr(0, folder.size()) == folder &&
           (category.size() == folder.size() || category[folder.size()] == '/');
}

// What a folder holds now, by name alone, as a walk would take it: song files and sub-folders, without
// hidden entries or names that cannot stand on a playlist line.
struct FolderNames {
    bool present = false;
    std::vector<std::string> songs; // sorted by bytes
    std::vector<std::string> folders;
};

FolderNames namesIn(const std::string& path) {
    FolderNames names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    names.present = true;
    const int dirfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' || std::strpbrk(name, "\r\n") != nullptr)
            continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(dirfd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder)
            names.folders.emplace_back(name);
        else if (endsWithNoCase(name, ".mp3") && catalogue::isFileEntry(dirfd, entry))
            names.songs.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.songs.begin(), names.songs.end());
    std::sort(names.folders.begin(), names.folders.end());
    return names;
}

// Whether a folder holds any entry: a mount point whose disk went away stands there empty.
bool holdsAnything(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            any = true;
            break;
        }
    ::closedir(dir);
    return any;
}

bool holds(const std::vector<std::string>& sorted, std::string_view name) {
    return std::binary_search(sorted.begin(), sorted.end(), name, std::less<>());
}

// The order a walk takes names in: the locale's collation, ties by bytes.
class WalkOrder {
public:
    explicit WalkOrder(Platform& platform) : platform_(platform) {}

    bool nameLess(std::string_view a, std::string_view b) {
        const std::string& ka = key(a);
        const std::string& kb = key(b);
        return ka != kb ? ka < kb : a < b;
    }
    // Category paths as the walk meets them: component by component.
    bool pathLess(std::string_view a, std::string_view b) {
        for (;;) {
            if (a.empty() || b.empty())
                return a.size() < b.size();
            a.remove_prefix(1);
            b.remove_prefix(1);
            const std::string_view x = a.substr(0, a.find('/'));
            const std::string_view y = b.substr(0, b.find('/'));
            if (x != y)
                return nameLess(x, y);
            a.remove_prefix(x.size());
            b.remove_prefix(y.size());
        }
    }

private:
    const std::string& key(std::string_view name) {
        auto it = keys_.find(std::string(name));
        if (it == keys_.end())
            it = keys_.emplace(std::string(name), platform_.collationKey(std::string(name))).first;
        return it->second;
    }
    Platform& platform_;
    std::unordered_map<std::string, std::string> keys_;
};

// The row of a list as a place is kept by: its file, and which of the rows of that file it is.
std::vector<std::string> rowIds(const Catalogue& songs, const ListView& list) {
    std::vector<std::string> ids;
    ids.reserve(list.rows().size());
    std::unordered_map<std::string, int> seen;
    for (const SongRow* row : list.rows()) {
        std::string id = songs.songFileName(*row);
        const int n = seen[id]++;
        if (n > 0)
            id += '\0' + std::to_string(n);
        ids.push_back(std::move(id));
    }
    return ids;
}

// Where the user was in a list: the rows selected, the current one and the one at the top of the view.
struct ListPlace {
    std::unordered_set<std::string> selected;
    std::string current;
    std::string top;
    int topIndex = -1;

    static ListPlace of(const Catalogue& songs, const ListView& list, int topIndex) {
        ListPlace place;
        place.topIndex = topIndex;
        const std::vector<std::string> ids = rowIds(songs, list);
        const SongRow* topRow =
            topIndex >= 0 && topIndex < list.shownCount() ? list.shownAt(topIndex) : nullptr;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const SongRow* row = list.rows()[i];
            if (row->selected())
                place.selected.insert(ids[i]);
            if (row == list.current())
                place.current = ids[i];
            if (row == topRow)
                place.top = ids[i];
        }
        return place;
    }

    // The same rows, where they still are; the view's top at the row that was there, else where it was.
    void restore(const Catalogue& songs, ListView& list, WindowHost& host, Pane pane) const {
        const std::vector<std::string> ids = rowIds(songs, list);
        SongRow* topRow = nullptr;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SongRow* row = list.rows()[i];
            if (selected.count(ids[i]) != 0)
                list.setSelected(row, true);
            if (!current.empty() && ids[i] == current)
                list.setCurrent(row);
            if (!top.empty() && ids[i] == top)
                topRow = row;
        }
        if (topIndex < 0)
            return;
        const int shown = topRow ? list.shownIndex(topRow) : -1;
        if (shown >= 0)
            host.setTopRow(pane, shown);
        else if (list.shownCount() > 0)
            host.setTopRow(pane, std::min(topIndex, list.shownCount() - 1));
    }
};

// What tells a node again after the tree was made anew: its key, or for a folder node its level and
// folder.
std::string nodeId(const TreeNode* node) {
    if (!node->key().empty())
        return node->key();
    return (node->parent() ? node->parent()->key() : std::string()) + '\0' + node->tag;
}

TreeNode* findNode(const TreeView& tree, const std::string& id) {
    if (id.empty())
        return nullptr;
    const std::size_t nul = id.find('\0');
    if (nul == std::string::npos)
        return tree.find(id);
    const TreeNode* parent = tree.find(std::string_view(id).substr(0, nul));
    if (!parent)
        return nullptr;
    const std::string_view tag = std::string_view(id).substr(nul + 1);
    for (const auto& child : parent->children())
        if (child->key().empty() && child->tag == tag)
            return child.get();
    return nullptr;
}

void collectNodes(const TreeNode* node, std::vector<const TreeNode*>& out) {
    out.push_back(node);
    for (const auto& child : node->children())
        collectNodes(child.get(), out);
}

// The place of a new node among the children of `parent`, which stand in walk order.
template <class Less> int placeAmong(const TreeNode* parent, Less less) {
    const auto& children = parent->children();
    const auto it =
        std::partition_point(children.begin(), children.end(),
                             [&](const std::unique_ptr<TreeNode>& child) { return less(*child); });
    return static_cast<int>(it - children.begin());
}

} // namespace

bool Form1::watchFolder(FolderWatcher* watcher, const std::string& path, FollowedFolders::Folder& folder,
                        bool& limitReached, std::string& noEvents) {
    FolderWatcher::Watch how = FolderWatcher::Watch::NoEvents;
    // Once the kernel refuses one watch it refuses the rest: no need to ask for each.
    if (watcher && !limitReached)
        how = watcher->watch(path);
    else if (watcher)
        how = FolderWatcher::Watch::LimitReached;
    folder.polled = how != FolderWatcher::Watch::Watching;
    if (how == FolderWatcher::Watch::LimitReached)
        limitReached = true;
    else if (how == FolderWatcher::Watch::NoEvents && watcher && noEvents.empty())
        noEvents = path;
    // What changed between the walk's listing and the watch gave no event. A file's times move in steps
    // of the kernel's tick, so a change within the last steps may not show in them yet.
    const FolderStamp now = stampOf(path);
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    const std::int64_t nowNs = clock.tv_sec * 1'000'000'000LL + clock.tv_nsec;
    constexpr std::int64_t kTimeSteps = 50'000'000;
    const bool again = now != folder.stamp || (now.present && nowNs - now.mtimeNs < kTimeSteps);
    folder.stamp = now;
    return again;
}

void Form1::startWatching() {
    FolderWatcher* watcher = platform.folderWatcher();
    if (watcher)
        watcher->unwatchAll();
    followed.songsRoot = settings.musicFilesDir;
    followed.playlistRoot = settings.playlistDir;
    bool limitReached = false;
    std::string noEvents;
    FolderChangeSet since;
    since.allThinned = true;
    for (auto& [category, folder] : followed.folders)
        if (folder.entered &&
            watchFolder(watcher, followed.songsRoot + category, folder, limitReached, noEvents))
            since.touched.insert(category);
    watchFolder(watcher, followed.playlistRoot, followed.playlists, limitReached, noEvents);

    std::string notice;
    if (limitReached)
        notice = kLimitNotice;
    if (!noEvents.empty())
        notice += (notice.empty() ? "" : "  ") + noEventsNotice(noEvents);
    followed.watchNotice = notice;
    followed.songsGone = false;
    if (StatusBar1.notice() != notice)
        StatusBar1.setNotice(notice);
    followed.lastPoll = followed.clock();
    followed.polledOnce = true;
    // A songs folder that is not there (a disk not plugged in yet) is read when it comes.
    if (followed.folders.find("") == followed.folders.end() && !followed.songsRoot.empty() &&
        !stampOf(followed.songsRoot).present)
        songsFolderGone();
    // Folders changed while the walk went on are listed again now that their changes are seen.
    else if (!since.touched.empty())
        followChanges(since);
}

void Form1::songsFolderGone() {
    if (followed.songsGone)
        return;
    followed.songsGone = true;
    StatusBar1.setNotice(songsGoneNotice(followed.songsRoot));
}

void Form1::folders_Changed(const FolderEvents& events) {
    FolderChangeSet changes;
    const std::string& root = followed.songsRoot;
    std::unordered_map<std::uint32_t, std::string> movedOut;
    std::unordered_map<std::uint32_t, std::string> playlistsOut;
    std::string_view lastFolder;
    bool lastKnown = false;
    bool known = false;
    for (const FolderEvent& e : events) {
        if (e.kind == FolderEvent::Kind::Overflow) {
            changes.everything = true;
            continue;
        }
        const bool toPlaylists = e.folder == followed.playlistRoot;
        if (toPlaylists &&
            (e.kind == FolderEvent::Kind::FolderGone || (!e.isFolder && playlistEnding(e.name)))) {
            changes.playlists = true;
            if (e.cookie != 0 && e.kind == FolderEvent::Kind::Removed)
                playlistsOut[e.cookie] = e.name;
            if (e.cookie != 0 && e.kind == FolderEvent::Kind::Added)
                if (auto it = playlistsOut.find(e.cookie); it != playlistsOut.end())
                    changes.playlistMoves.emplace_back(it->second, e.name);
        }
        // Events come in runs from one folder: whether it is followed is asked once a run.
        if (e.folder != lastFolder || !lastKnown) {
            lastFolder = e.folder;
            lastKnown = true;
            known = within(e.folder, root) && !(root.empty() && e.folder.empty()) &&
                    followed.folders.find(std::string_view(e.folder).substr(root.size())) !=
                        followed.folders.end();
        }
        if (!known)
            continue;
        const std::string_view category = std::string_view(e.folder).substr(root.size());
        if (e.kind == FolderEvent::Kind::FolderGone) {
            if (category.empty()) {
                changes.songsGone = true;
                continue;
            }
            changes.touched.emplace(category.substr(0, category.rfind('/')));
            changes.touched.emplace(category);
            changes.thinned.emplace(category);
            changes.replaced.emplace(category);
            continue;
        }
        if (changes.touched.find(category) == changes.touched.end())
            changes.touched.emplace(category);
        if (e.kind == FolderEvent::Kind::Removed && !e.isFolder &&
            changes.thinned.find(category) == changes.thinned.end())
            changes.thinned.emplace(category);
        const std::string path = joined({e.folder, "/", e.name});
        // A file saved by a rename over the old one comes as Added alone: its row is made again too.
        if ((e.kind == FolderEvent::Kind::Written || e.kind == FolderEvent::Kind::Added) && !e.isFolder)
            changes.written.insert(path);
        if (e.cookie != 0 && e.kind == FolderEvent::Kind::Removed)
            movedOut[e.cookie] = path;
        if (e.cookie != 0 && e.kind == FolderEvent::Kind::Added)
            if (auto it = movedOut.find(e.cookie); it != movedOut.end())
                changes.moves.emplace_back(it->second, path);
    }
    followChanges(changes);
}

void Form1::watchTimer_Tick() {
    const auto now = followed.clock();
    if (followed.polledOnce && now - followed.lastPoll < std::chrono::milliseconds(kPollMs))
        return;
    if (windowHost.labelEditOpen())
        return; // the next tick looks again
    followed.lastPoll = now;
    followed.polledOnce = true;

    const FolderStamp songs = stampOf(followed.songsRoot);
    if (followed.songsGone) {
        if (!songs.present || !holdsAnything(followed.songsRoot))
            return;
        // Back (the disk plugged in again): read it afresh and watch it again.
        refreshKeepingPlace();
        return;
    }
    FolderChangeSet changes;
    changes.allThinned = true;
    if (!songs.present && !followed.songsRoot.empty() && followed.folders.count("") != 0)
        changes.songsGone = true;
    for (auto& [category, folder] : followed.folders) {
        if (!folder.entered || !folder.polled)
            continue;
        const FolderStamp stamp = category.empty() ? songs : stampOf(followed.songsRoot + category);
        if (stamp != folder.stamp) {
            folder.stamp = stamp;
            changes.touched.insert(category);
        }
    }
    if (followed.playlists.polled) {
        const FolderStamp stamp = stampOf(followed.playlistRoot);
        if (stamp != followed.playlists.stamp) {
            const bool back = stamp.present && !followed.playlists.stamp.present;
            followed.playlists.stamp = stamp;
            changes.playlists = true;
            if (back) {
                bool limitReached = false;
                std::string noEvents;
                watchFolder(platform.folderWatcher(), followed.playlistRoot, followed.playlists, limitReached,
                            noEvents);
            }
        }
    }
    if (changes.songsGone || changes.playlists || !changes.touched.empty())
        followChanges(changes);
}

void Form1::followChanges(const FolderChangeSet& changes) {
    // While the songs folder is away its rows stay: only the playlists are read again.
    if (changes.everything && !followed.songsGone) {
        refreshKeepingPlace();
        return;
    }
    if (changes.everything) {
        FolderChangeSet playlistsOnly;
        playlistsOnly.playlists = true;
        followChanges(playlistsOnly);
        return;
    }
    bool songsChanged = false;
    std::vector<std::string> came;
    std::vector<std::string> went;
    std::vector<std::string> rewritten;
    if (changes.songsGone || (changes.touched.count("") != 0 && !stampOf(followed.songsRoot).present)) {
        // Nothing is taken away: the rows wait for the folder to come back.
        songsFolderGone();
    } else if (!followed.songsGone && !changes.touched.empty()) {
        const std::vector<std::string> changed = followSongFolders(changes, came, went, rewritten);
        songsChanged = !changed.empty();
        // The folder node on show lists its folder and all below it.
        const TreeNode* shown = currentNode;
        if (songsChanged && shown && !shown->hasChildren() && shown->expanded() &&
            songview2.listTag() == kGroupTag && shown->tag != kGroupTag && shown->tag != kPersonalTag &&
            std::any_of(changed.begin(), changed.end(),
                        [&](const std::string& c) { return within(c, shown->tag); }))
            showFolderAgain(changes);
    }
    if (changes.playlists)
        followPlaylistFolder(changes);

    // The playlist on show: read again when another program changed its file, or a song it names came or
    // went.
    if (showsPlaylist() && !shownPlaylist.path.empty()) {
        bool reload = false;
        if (changes.playlists) {
            const std::optional<FileIdentity> now = identityOf(shownPlaylist.path);
            reload = now && *now != shownPlaylist.identity;
        }
        if (!reload && (!went.empty() || !rewritten.empty())) {
            std::unordered_set<std::string> gone(went.begin(), went.end());
            gone.insert(rewritten.begin(), rewritten.end());
            reload = std::any_of(songview2.rows().begin(), songview2.rows().end(),
                                 [&](const SongRow* row) { return gone.count(songFileName(*row)) != 0; });
        }
        if (!reload && !came.empty()) {
            // A line naming a song that was missing is kept as it stands: it holds the song's file name.
            auto names = [&](std::string_view text) {
                return std::any_of(came.begin(), came.end(), [&](const std::string& path) {
                    return text.find(path.substr(path.rfind('/') + 1)) != std::string_view::npos;
                });
            };
            reload = names(shownPlaylist.trailing) ||
                     std::any_of(songview2.rows().begin(), songview2.rows().end(), [&](const SongRow* row) {
                         return row->source && names(row->source->before());
                     });
        }
        if (reload && currentNode && currentNode->key() == songview2.listTag()) {
            reloadShownPlaylist();
            updatePanel2(true);
        }
    }
    if (songsChanged)
        updatePanel1();
}

std::vector<std::string> Form1::followSongFolders(const FolderChangeSet& changes,
                                                  std::vector<std::string>& came,
                                                  std::vector<std::string>& went,
                                                  std::vector<std::string>& rewritten) {
    const std::string& root = followed.songsRoot;
    std::vector<std::string> changed;
    WalkOrder order(platform);

    // Each touched folder listed once, by name: what is there now against what the rows and nodes say.
    std::set<std::string, std::less<>> gone;
    std::vector<std::string> fresh;
    std::map<std::string, FolderNames, std::less<>> listings;
    for (const std::string& category : changes.touched) {
        const bool inGone =
            std::any_of(gone.begin(), gone.end(), [&](const std::string& g) { return within(category, g); });
        if (inGone || followed.folders.find(category) == followed.folders.end())
            continue;
        FolderNames names = namesIn(root + category);
        if (!names.present) {
            if (!category.empty())
                gone.insert(category);
            continue;
        }
        // Made anew under the old name (deleted and made again, or another moved in): walked whole again.
        if (changes.replaced.count(category) != 0) {
            gone.insert(category);
            fresh.push_back(category);
            continue;
        }
        const std::string prefix = category + "/";
        for (auto it = followed.folders.lower_bound(prefix);
             it != followed.folders.end() && it->first.starts_with(prefix); ++it) {
            const std::string_view name = std::string_view(it->first).substr(prefix.size());
            if (name.find('/') == std::string_view::npos && !holds(names.folders, name))
                gone.insert(it->first);
        }
        for (const std::string& name : names.folders)
            if (followed.folders.find(prefix + name) == followed.folders.end())
                fresh.push_back(prefix + name);
        listings.emplace(category, std::move(names));
    }

    // A folder gone takes its watches along, before any new folder is watched: a folder moved within the
    // songs folder keeps its inode, which the new watch may share.
    {
        FolderWatcher* watcher = platform.folderWatcher();
        auto forget = [&](auto it) {
            if (watcher && it->second.entered)
                watcher->unwatch(root + it->first);
            return followed.folders.erase(it);
        };
        for (const std::string& g : gone) {
            if (auto it = followed.folders.find(g); it != followed.folders.end())
                forget(it);
            for (auto it = followed.folders.lower_bound(g + "/");
                 it != followed.folders.end() && within(it->first, g);)
                it = forget(it);
            changed.push_back(g);
        }
    }

    std::vector<TreeNode*> dropped;
    if (!gone.empty())
        for (const char* level : {"Level1", "Level2", "Level3"})
            if (const TreeNode* parent = playlistview.find(level))
                for (const auto& child : parent->children())
                    if (std::any_of(gone.begin(), gone.end(),
                                    [&](const std::string& g) { return within(child->tag, g); }))
                        dropped.push_back(child.get());

    // Where the user is in songview, so that it stays there.
    const int topIndex = windowHost.topRow(Pane::songview);
    SongRow* topRow =
        topIndex >= 0 && topIndex < songview.shownCount() ? songview.shownAt(topIndex) : nullptr;
    bool topLost = false;
    std::vector<std::string> lostSelected;
    std::string lostCurrent;

    // One refresh of the views for the whole batch; the place is set again once it is over.
    std::optional<ListView::Batch> batch(std::in_place, songview);
    const int before = songview.count();
    // What a row's folder says: all its rows go, some may, or none. The rows of a folder share their tag,
    // so it is asked once a folder, not once a row.
    struct Verdict {
        bool allGo = false;
        const FolderNames* listing = nullptr;
    };
    std::unordered_map<const void*, Verdict> verdicts;
    auto verdictOf = [&](const SharedText& tag) {
        auto [it, added] = verdicts.try_emplace(tag.identity());
        if (added) {
            const std::string_view path = tag.view();
            for (std::size_t end = path.size(); !gone.empty(); end = path.rfind('/', end - 1)) {
                if (gone.find(path.substr(0, end)) != gone.end()) {
                    it->second.allGo = true;
                    break;
                }
                if (end == 0 || end == std::string_view::npos)
                    break;
            }
            if (auto listed = listings.find(path); listed != listings.end())
                it->second.listing = &listed->second;
        }
        return it->second;
    };
    const bool thinned =
        changes.allThinned || std::any_of(listings.begin(), listings.end(),
                                          [&](const auto& l) { return changes.thinned.count(l.first) != 0; });
    if (thinned || !gone.empty())
        songview.removeIf([&](const SongRow& row) {
            const Verdict verdict = verdictOf(row.tag);
            const bool goes =
                verdict.allGo || (verdict.listing && !holds(verdict.listing->songs, row.fileName()));
            if (!goes)
                return false;
            std::string path = songFileName(row);
            if (row.selected())
                lostSelected.push_back(path);
            if (&row == songview.current())
                lostCurrent = path;
            topLost |= &row == topRow;
            changed.emplace_back(row.tag.view());
            went.push_back(std::move(path));
            return true;
        });

    bool limitReached = false;
    std::string noEvents;
    FolderChangeSet lookAgain;
    lookAgain.allThinned = true;
    {
        // New songs go after the rest and songs made again stay in place; then both are merged into an
        // arranged list's order at once.
        ListView::Arrivals arrivals(songview);
        // Rows of songs written since: their tags may say something else now. Only a row that shows something
        // else counts as changed, so a write that changed nothing shown (our own) starts nothing more.
        for (const std::string& path : changes.written) {
            if (SongRow* row = songview.find(path)) {
                const std::string category(row->tag.view());
                std::vector<std::string> shownBefore;
                for (int c = 1; c < static_cast<int>(songview.columns().size()); ++c)
                    shownBefore.push_back(row->subItem(c));
                addItem(row->fileName(), category, songview, RowOptions::library(), 0, row);
                bool same = true;
                for (int c = 1; c < static_cast<int>(songview.columns().size()) && same; ++c)
                    same = row->subItem(c) == shownBefore[static_cast<std::size_t>(c - 1)];
                if (!same) {
                    rewritten.push_back(path);
                    changed.push_back(category);
                }
            }
        }

        for (auto& [category, names] : listings) {
            std::vector<std::string> added;
            for (const std::string& name : names.songs)
                if (!songview.find(joined({root, category, "/", name})))
                    added.push_back(name);
            std::sort(added.begin(), added.end(), [&](const std::string& a, const std::string& b) {
                return order.nameLess(std::string_view(a).substr(0, a.size() - 4),
                                      std::string_view(b).substr(0, b.size() - 4));
            });
            for (const std::string& name : added)
                if (addItem(name, category, songview, RowOptions::library(), songview.count(), nullptr)) {
                    came.push_back(joined({root, category, "/", name}));
                    changed.push_back(category);
                }
        }

        // A new folder is walked whole, its nodes and theirs put where a walk would have made them.
        std::sort(fresh.begin(), fresh.end(),
                  [&](const std::string& a, const std::string& b) { return order.pathLess(a, b); });
        // Each folder is watched as the walk comes to it; one that changed since it was listed is listed
        // again.
        FolderWatcher* watcher = platform.folderWatcher();
        WalkFailures failures;
        ScanHooks hooks = scanHooks({}, failures);
        hooks.folderMet = [&](const std::string& category, bool entered, const FolderStamp& opened) {
            auto [it, added] = followed.folders.try_emplace(category);
            it->second.entered = entered;
            if (added && entered) {
                it->second.stamp = opened;
                if (watchFolder(watcher, root + category, it->second, limitReached, noEvents))
                    lookAgain.touched.insert(category);
            }
        };
        for (const std::string& category : fresh) {
            TreeView nodes;
            for (const char* level : {"Level1", "Level2", "Level3"})
                nodes.add(nullptr, level, "", 0);
            int counter = 0;
            const int rowsBefore = songview.count();
            const int level = levelOf(category);
            if (level <= 3) {
                TreeNode* node = nodes.add(nodes.find("Level" + std::to_string(level)), "",
                                           category.substr(category.rfind('/') + 1), TreePicture::ItemNode);
                node->tag = category;
            }
            catalogue.scanFolder(category, level, songview, nodes, {RowOptions::library(), true}, counter,
                                 hooks);
            // A folder the walk could not open is still known, so it is not new again next time.
            followed.folders.try_emplace(category);
            // Only a playlist on show asks which songs came.
            if (showsPlaylist())
                for (int i = rowsBefore; i < songview.count(); ++i)
                    came.push_back(songFileName(*songview.at(i)));
            for (const auto& levelNode : nodes.topLevel()) {
                TreeNode* parent = playlistview.find(levelNode->key());
                if (!parent)
                    continue;
                for (const auto& made : levelNode->children()) {
                    const int row = placeAmong(
                        parent, [&](const TreeNode& n) { return !order.pathLess(made->tag, n.tag); });
                    TreeNode* node = playlistview.insert(parent, row, "", made->text, made->image);
                    node->tag = made->tag;
                    playlistview.nodeChanged(node);
                }
            }
            changed.push_back(category);
        }
        reportWalkFailures(failures);
    }

    // A folder gone takes its nodes along (those found before new ones came).
    dropNodes(dropped);

    // The kernel's refusal of a new folder's watch is said as at the start.
    if (limitReached && followed.watchNotice.find(kLimitNotice) == std::string::npos) {
        followed.watchNotice =
            kLimitNotice + (followed.watchNotice.empty() ? "" : "  " + followed.watchNotice);
        if (!followed.songsGone)
            StatusBar1.setNotice(followed.watchNotice);
    }

    // A new folder that changed between its listing and its watch is listed once more, within the same
    // refresh of the views.
    if (!lookAgain.touched.empty()) {
        const std::vector<std::string> more = followSongFolders(lookAgain, came, went, rewritten);
        changed.insert(changed.end(), more.begin(), more.end());
    }

    batch.reset();

    // What was selected where a song or folder moved from is selected where it went.
    auto movedTo = [&](const std::string& path) -> std::string {
        for (const auto& [from, to] : changes.moves)
            if (within(path, from))
                return to + path.substr(from.size());
        return {};
    };
    for (const std::string& path : lostSelected)
        if (SongRow* row = songview.find(movedTo(path)))
            songview.setSelected(row, true);
    if (!lostCurrent.empty())
        if (SongRow* row = songview.find(movedTo(lostCurrent)))
            songview.setCurrent(row);

    if (songview.count() != before || !changed.empty()) {
        if (topIndex >= 0 && songview.shownCount() > 0) {
            const int shown = topRow && !topLost ? songview.shownIndex(topRow) : -1;
            windowHost.setTopRow(Pane::songview,
                                 shown >= 0 ? shown : std::min(topIndex, songview.shownCount() - 1));
        }
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}

void Form1::dropNodes(const std::vector<TreeNode*>& nodes) {
    if (nodes.empty())
        return;
    const bool shownGoes = currentNode && std::find(nodes.begin(), nodes.end(), currentNode) != nodes.end();
    const bool selectedGoes =
        std::find(nodes.begin(), nodes.end(), playlistview.selectedItem()) != nodes.end();
    if (shownGoes) {
        if (!currentNode->hasChildren())
            playlistview.setExpanded(currentNode, false);
        currentNode = nullptr;
    }
    for (TreeNode* node : nodes)
        playlistview.remove(node);
    if (!shownGoes)
        return;
    // As after Delete: the list no longer stands for anything, and the node the tree moved to is opened.
    songview2.clear();
    songview2.setListTag("");
    TreeNode* next = playlistview.selectedItem();
    if (selectedGoes && next) {
        if (!next->hasChildren() && next->expanded())
            playlistview.setExpanded(next, false);
        playlistview_Expand(next);
    } else {
        updatePanel2(false);
    }
}

void Form1::showFolderAgain(const FolderChangeSet& changes) {
    const int topIndex = windowHost.topRow(Pane::songview2);
    ListPlace place = ListPlace::of(catalogue, songview2, topIndex);
    // What moved is found where it went.
    auto follow = [&](std::string& id) {
        for (const auto& [from, to] : changes.moves)
            if (within(id, from)) {
                id = joined({to, std::string_view(id).substr(from.size())});
                return;
            }
    };
    std::unordered_set<std::string> selected;
    for (std::string id : place.selected) {
        follow(id);
        selected.insert(std::move(id));
    }
    place.selected = std::move(selected);
    follow(place.current);
    songview2.clear();
    int counter = 0;
    scanFolder(currentNode->tag, 0, songview2, ScanOptions{RowOptions::playlist(), false}, counter);
    place.restore(catalogue, songview2, windowHost, Pane::songview2);
    updatePanel2(true);
}

void Form1::followPlaylistFolder(const FolderChangeSet& changes) {
    const std::string& folder = followed.playlistRoot;
    TreeNode* parent = playlistview.find(kPersonalTag);
    if (!parent)
        return;
    // A rename keeps its node, which takes the new name; the list on show follows its file.
    for (const auto& [from, to] : changes.playlistMoves) {
        TreeNode* node = playlistview.find(joined({folder, "/", from}));
        std::string newKey = joined({folder, "/", to});
        if (!node || playlistview.find(newKey) || !Catalogue::fileExists(newKey))
            continue;
        const std::string oldKey = node->key();
        playlistview.setKey(node, std::move(newKey));
        node->text = to.substr(0, to.size() - playlistEnding(to));
        playlistview.nodeChanged(node);
        if (songview2.listTag() == oldKey) {
            songview2.setListTag(node->key());
            shownPlaylist.path = node->key();
            if (node == currentNode)
                updatePanel2(true);
        }
    }

    // Then the folder as it stands: a node for each playlist file, and none for a file that went.
    std::set<std::string, std::less<>> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir && !followed.playlists.polled) {
        // Gone, and its watch with it: the timer looks for it until it is back.
        followed.playlists.polled = true;
        followed.playlists.stamp = {};
    }
    if (dir) {
        const int dirfd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir))
            if (playlistEnding(entry->d_name) && catalogue::isFileEntry(dirfd, entry))
                files.insert(entry->d_name);
        ::closedir(dir);
    }
    const std::string prefix = folder + "/";
    std::vector<TreeNode*> dropped;
    std::set<std::string, std::less<>> shown;
    for (const auto& child : parent->children()) {
        const std::string_view key = child->key();
        if (child->tag != kPersonalTag || !key.starts_with(prefix))
            continue;
        const std::string_view name = key.substr(prefix.size());
        if (files.find(name) == files.end())
            dropped.push_back(child.get());
        else
            shown.insert(std::string(name));
    }
    dropNodes(dropped);
    WalkOrder order(platform);
    for (const std::string& name : files) {
        if (shown.count(name) != 0 || playlistview.find(prefix + name))
            continue;
        const std::string text = name.substr(0, name.size() - playlistEnding(name));
        const int row = placeAmong(parent, [&](const TreeNode& n) { return !order.nameLess(text, n.text); });
        TreeNode* node = playlistview.insert(parent, row, prefix + name, text, TreePicture::ItemNode);
        node->tag = kPersonalTag;
        playlistview.nodeChanged(node);
    }
}

void Form1::refreshKeepingPlace() {
    // Where the user is, by what each thing stands for, so it can be found in the tree and lists made anew.
    std::vector<std::string> expanded;
    for (const auto& top : playlistview.topLevel()) {
        std::vector<const TreeNode*> all;
        collectNodes(top.get(), all);
        for (const TreeNode* node : all)
            if (node->hasChildren() && node->expanded())
                expanded.push_back(nodeId(node));
    }
    const std::string selectedNode = playlistview.selectedItem() ? nodeId(playlistview.selectedItem()) : "";
    // Only a node whose songs songview2 really shows is opened again.
    std::string shownNode;
    if (const TreeNode* shown = currentNode; shown && !shown->hasChildren()) {
        const bool isPlaylist = shown->tag == kPersonalTag;
        if ((isPlaylist && songview2.listTag() == shown->key()) ||
            (!isPlaylist && songview2.listTag() == kGroupTag))
            shownNode = nodeId(shown);
    }
    const ListPlace upper = ListPlace::of(catalogue, songview, windowHost.topRow(Pane::songview));
    const ListPlace lower = ListPlace::of(catalogue, songview2, windowHost.topRow(Pane::songview2));
    const bool lowerSorted = songview2.sorted();

    StatusBar1.setPanelText(1, "Refreshing...");
    StatusBar1.setPanelText(2, "");
    platform.setBusy(true);
    platform.doEvents();
    // The library comes back about as large as it was: room for it at once, not grown row by row.
    const auto rowsBefore = static_cast<std::size_t>(songview.count());
    songview.clear();
    songview.reserve(rowsBefore);
    songview2.clear();
    playlistview.clear();
    currentNode = nullptr;
    songview2.setListTag("");
    platform.doEvents();
    buildTree();
    startWatching();

    for (const std::string& id : expanded)
        if (TreeNode* node = findNode(playlistview, id))
            playlistview.setExpanded(node, true);
    upper.restore(catalogue, songview, windowHost, Pane::songview);
    if (TreeNode* node = findNode(playlistview, shownNode)) {
        playlistview.select(node);
        playlistview_Expand(node);
        // Opening turns the arrangement off; the user's stays.
        if (lowerSorted && currentNode == node)
            songview2.setSorted(true);
        lower.restore(catalogue, songview2, windowHost, Pane::songview2);
    }
    if (TreeNode* node = findNode(playlistview, selectedNode))
        playlistview.select(node);
    updatePanel1();
    platform.doEvents();
    platform.setBusy(false);
}

} // namespace tunedeck
