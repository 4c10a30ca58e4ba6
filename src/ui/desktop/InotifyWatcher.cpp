#include "desktop/InotifyWatcher.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

using tunedeck::FolderEvent;
using tunedeck::FolderEvents;

namespace {

// The folder's own entries and itself, cheap to ask for; and the writes of its files, which cost a pass
// over the files the kernel has in memory.
constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                   IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kWrites = IN_CLOSE_WRITE | IN_ATTRIB;
constexpr qint64 kBudgetPeriodMs = 100;

// File systems whose files other machines (or a user-space driver) change without this kernel seeing it.
// Their magic numbers, as statfs gives them.
constexpr std::uint32_t kSilentFileSystems[] = {
    0x65735546, // FUSE (sshfs, gvfs, exFAT and NTFS drivers)
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x01021997, // 9P
    0x00C36400, // Ceph
    0x73757245, // Coda
    0x564C,     // NCP
    0x6B414653, // AFS (kAFS)
    0x5346414F, // AFS
    0x20030528, // OrangeFS
    0x0BD00BD0, // Lustre
    0x47504653, // GPFS
};

std::optional<long> statfsType(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<long>(info.f_type);
}

} // namespace

InotifyWatcher::InotifyWatcher(QObject* parent)
    : QObject(parent), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), fileSystemType_(statfsType),
      addWatch_(::inotify_add_watch) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &InotifyWatcher::settled);
    connect(&laterTimer_, &QTimer::timeout, this, &InotifyWatcher::askForWrites);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);
}

InotifyWatcher::~InotifyWatcher() {
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
    }
}

bool InotifyWatcher::givesEvents(long fileSystemType) {
    // f_type is a signed word; the magic numbers are 32-bit patterns.
    const auto type = static_cast<std::uint32_t>(fileSystemType);
    return std::find(std::begin(kSilentFileSystems), std::end(kSilentFileSystems), type) ==
           std::end(kSilentFileSystems);
}

tunedeck::FolderWatcher::Watch InotifyWatcher::watch(const std::string& folder) {
    if (wds_.contains(folder))
        return Watch::Watching;
    if (fd_ < 0)
        return Watch::Failed;
    if (const std::optional<long> type = fileSystemType_(folder); type && !givesEvents(*type))
        return Watch::NoEvents;
    if (!budgetPeriod_.isValid() || budgetPeriod_.elapsed() >= kBudgetPeriodMs) {
        budgetPeriod_.start();
        budgetSpentNs_ = 0;
    }
    const bool whole = budgetSpentNs_ < budgetUs_ * qint64(1000);
    QElapsedTimer took;
    took.start();
    // Added to, not replacing: the folder may be watched whole under another name already.
    const int wd = addWatch_(fd_, folder.c_str(), whole ? kEntries | kWrites : kEntries | IN_MASK_ADD);
    if (wd < 0)
        return errno == ENOSPC ? Watch::LimitReached : Watch::Failed;
    budgetSpentNs_ += took.nsecsElapsed();
    const auto at = wds_.emplace(folder, wd).first;
    const auto place = namesOf(wd).second;
    byWd_.insert(place, {wd, &at->first});
    if (!whole) {
        later_.emplace_back(wd, folder);
        laterTimer_.start(0);
    }
    return Watch::Watching;
}

bool InotifyWatcher::knows(int wd) {
    const auto [first, last] = namesOf(wd);
    return first != last;
}

void InotifyWatcher::askForWrites() {
    QElapsedTimer slice;
    slice.start();
    while (!later_.empty() && slice.nsecsElapsed() < kLaterSliceUs * qint64(1000)) {
        const auto [expected, folder] = std::move(later_.front());
        later_.pop_front();
        const int wd = addWatch_(fd_, folder.c_str(), kWrites | IN_MASK_ADD | IN_ONLYDIR);
        // The folder was replaced meanwhile: the watch just made is no one's.
        if (wd >= 0 && wd != expected && !knows(wd))
            ::inotify_rm_watch(fd_, wd);
    }
    if (later_.empty())
        laterTimer_.stop();
}

std::pair<InotifyWatcher::ByWd::iterator, InotifyWatcher::ByWd::iterator> InotifyWatcher::namesOf(int wd) {
    const auto first =
        std::lower_bound(byWd_.begin(), byWd_.end(), wd,
                         [](const ByWd::value_type& entry, int key) { return entry.first < key; });
    auto last = first;
    while (last != byWd_.end() && last->first == wd)
        ++last;
    return {first, last};
}

void InotifyWatcher::unwatch(const std::string& folder) {
    const auto at = wds_.find(folder);
    if (at == wds_.end())
        return;
    const int wd = at->second;
    const auto [first, last] = namesOf(wd);
    const auto name =
        std::find_if(first, last, [&](const ByWd::value_type& entry) { return entry.second == &at->first; });
    if (name != last)
        byWd_.erase(name);
    wds_.erase(at);
    // Another name of the same folder keeps the watch.
    if (const auto [from, to] = namesOf(wd); from == to) {
        dropLater(wd);
        ::inotify_rm_watch(fd_, wd);
    }
}

void InotifyWatcher::dropLater(int wd) {
    std::erase_if(later_, [&](const std::pair<int, std::string>& ask) { return ask.first == wd; });
}

void InotifyWatcher::unwatchAll() {
    later_.clear();
    int last = -1;
    for (const auto& [wd, name] : byWd_)
        if (wd != last) {
            ::inotify_rm_watch(fd_, wd);
            last = wd;
        }
    byWd_.clear();
    wds_.clear();
}

void InotifyWatcher::forget(int wd) {
    const auto [first, last] = namesOf(wd);
    for (auto it = first; it != last; ++it)
        wds_.erase(std::string(*it->second)); // a copy: the key goes with its entry
    byWd_.erase(first, last);
    dropLater(wd);
}

FolderEvents InotifyWatcher::takeEvents() {
    settle_.stop();
    return std::exchange(held_, {});
}

void InotifyWatcher::hold(FolderEvent event) {
    if (held_.empty())
        firstHeld_.start();
    if (held_.size() < kMostHeld) {
        held_.push_back(std::move(event));
    } else if (held_.size() > 1 || held_.front().kind != FolderEvent::Kind::Overflow) {
        held_.clear();
        held_.push_back({FolderEvent::Kind::Overflow, {}, {}, false, 0});
    }
}

void InotifyWatcher::readEvents() {
    // Room for many events a read; inotify gives whole events only.
    alignas(inotify_event) static char buffer[64 * 1024];
    std::vector<std::string> names;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                hold({FolderEvent::Kind::Overflow, {}, {}, false, 0});
                continue;
            }
            names.clear();
            const auto [first, last] = namesOf(e->wd);
            for (auto it = first; it != last; ++it)
                names.push_back(*it->second);
            // A watch already given up: its last events say nothing the core still needs.
            if (names.empty())
                continue;
            const bool isFolder = (e->mask & IN_ISDIR) != 0;
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                for (std::string& folder : names)
                    hold({FolderEvent::Kind::FolderGone, std::move(folder), {}, true, 0});
                forget(e->wd);
                // A moved folder keeps its watch, which would report it under its old name.
                if (e->mask & IN_MOVE_SELF)
                    ::inotify_rm_watch(fd_, e->wd);
                continue;
            }
            // The folder's own attributes: nothing in it changed.
            if (e->len == 0 || e->name[0] == '\0')
                continue;
            FolderEvent::Kind kind = FolderEvent::Kind::Written;
            if (e->mask & (IN_CREATE | IN_MOVED_TO))
                kind = FolderEvent::Kind::Added;
            else if (e->mask & (IN_DELETE | IN_MOVED_FROM))
                kind = FolderEvent::Kind::Removed;
            else if (!(e->mask & (IN_CLOSE_WRITE | IN_ATTRIB)))
                continue;
            const std::uint32_t cookie = (e->mask & (IN_MOVED_FROM | IN_MOVED_TO)) ? e->cookie : 0;
            for (const std::string& folder : names) {
                if (isFolder && (e->mask & IN_CREATE))
                    watch(std::string(folder).append("/").append(e->name));
                hold({kind, folder, std::string(e->name), isFolder, cookie});
            }
        }
    }
    if (held_.empty())
        return;
    const auto waited = static_cast<int>(firstHeld_.elapsed());
    settle_.start(std::clamp(kLongestWaitMs - waited, 0, kSettleMs));
}
