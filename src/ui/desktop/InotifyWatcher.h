#pragma once

#include "platform/FolderWatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QSocketNotifier;

// The folder watch over Linux inotify: one watch a folder, its events read as they come and held until
// they settle, so that a burst (an album copied, an rsync) reaches the window as a few batches.
class InotifyWatcher : public QObject, public tunedeck::FolderWatcher {
    Q_OBJECT
public:
    // A batch goes this long after the last event, and no later than the longest wait after the first: a
    // copy of a few thousand songs is read once it has settled, a longer one shows as it goes.
    static constexpr int kSettleMs = 150;
    static constexpr int kLongestWaitMs = 1000;
    // More events than this held at once (the window busy for long beside a busy folder) become one
    // Overflow: the core then reconciles everything, and the memory held stays small.
    static constexpr std::size_t kMostHeld = 100000;
    // Asking for the events of a folder's files makes the kernel mark every file of it it has in memory,
    // which after a walk is all of them. Watches asked for in a rush (start-up's thousand) spend this much
    // of each 100 ms on that; the rest watch the folder's own entries at once and their files' writes
    // from a moment later, asked for between events in slices of the second time.
    static constexpr int kFullWatchBudgetUs = 5000;
    static constexpr int kLaterSliceUs = 2000;

    // A folder's file system type (statfs's f_type); nullopt when it cannot be told.
    using FileSystemType = std::function<std::optional<long>(const std::string& folder)>;

    explicit InotifyWatcher(QObject* parent = nullptr);
    ~InotifyWatcher() override;
    InotifyWatcher(const InotifyWatcher&) = delete;
    InotifyWatcher& operator=(const InotifyWatcher&) = delete;

    // False when the kernel gave no inotify instance (too many open); nothing can be watched then.
    bool isOpen() const { return fd_ >= 0; }

    // A folder made inside a watched one is watched at once, before the core has read it: the copy going
    // on inside it then keeps the batch waiting until it settles, instead of being read half done and
    // again in pieces. The core's own watch of it later finds it watched.
    Watch watch(const std::string& folder) override;
    void unwatch(const std::string& folder) override;
    void unwatchAll() override;

    // Whether changes on a file system of this type reach inotify: network and FUSE mounts change
    // behind the kernel's back.
    static bool givesEvents(long fileSystemType);
    // Tests script the type of the folders to watch; statfs tells it otherwise.
    void setFileSystemType(FileSystemType type) { fileSystemType_ = std::move(type); }
    // The kernel call that adds a watch (inotify_add_watch: a watch number, or -1 with errno); tests
    // script its refusals.
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;
    void setAddWatch(AddWatch add) { addWatch_ = std::move(add); }
    // Tests choose how much of each 100 ms whole watches may take (0: every watch's writes come later).
    void setFullWatchBudget(int microseconds) { budgetUs_ = microseconds; }
    // Watches whose files' writes are still to be asked for.
    int laterWatches() const { return static_cast<int>(later_.size()); }

    std::size_t watchedFolders() const { return wds_.size(); }
    // The events read and not yet taken, in the order they happened.
    bool hasEvents() const { return !held_.empty(); }
    tunedeck::FolderEvents takeEvents();

signals:
    // The events held have settled; they stay held until taken.
    void settled();

private:
    void readEvents();
    void hold(tunedeck::FolderEvent event);
    // Drops every name of a watch the kernel no longer keeps.
    void forget(int wd);
    bool knows(int wd);
    // Asks for the writes of the files of folders watched for their entries only, a slice at a time.
    void askForWrites();
    void dropLater(int wd);
    // The names of one watch (several when one folder was given under two names).
    using ByWd = std::vector<std::pair<int, const std::string*>>;
    std::pair<ByWd::iterator, ByWd::iterator> namesOf(int wd);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    FileSystemType fileSystemType_;
    AddWatch addWatch_;
    // Each folder's watch, and each watch's folders in the order of their watches: the kernel numbers
    // them upward, so a new one goes at the end. The names live in wds_'s keys alone; a few dozen bytes a
    // folder besides its name.
    std::unordered_map<std::string, int> wds_;
    ByWd byWd_;
    int budgetUs_ = kFullWatchBudgetUs;
    QElapsedTimer budgetPeriod_;
    qint64 budgetSpentNs_ = 0;
    std::deque<std::pair<int, std::string>> later_;
    QTimer laterTimer_;
    tunedeck::FolderEvents held_;
    QElapsedTimer firstHeld_;
    QTimer settle_;
};
