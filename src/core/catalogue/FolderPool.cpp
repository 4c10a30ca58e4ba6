#include "catalogue/FolderPool.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace tunedeck::catalogue {

namespace {

// Songs listed but not yet taken beyond which the threads wait for the walk, so that a walk slower than its
// threads does not hold the whole library twice.
constexpr std::size_t kLeadSongs = 20000;

// Orders the heap of work: the folder with the least place on top.
bool later(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    return b < a;
}

} // namespace

// Eight hardware threads give min(7, 6) = 6 and four give 3; zero, the standard's answer for an
// unknown count, gives 1.
int walkThreadsFor(unsigned hardware) {
    if (hardware < 4)
        return 1;
    return static_cast<int>(std::min(hardware - 1, 6u));
}

// `names` is kept by reference, so it must outlive the pool.
FolderPool::FolderPool(int threads, TagRead subTag, const NameOrder& names) : subTag_(subTag), names_(names) {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

FolderPool::~FolderPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        work_.clear();
    }
    workChanged_.notify_all();
    // A thread in the middle of a folder finishes it first, then sees `stopping_` and drops the
    // listing.
    threads_.clear(); // joins
}

void FolderPool::start(Fd fd, std::string path, FolderId id, TagRead tag) {
    {
        const std::lock_guard lock(mutex_);
        claimed_.insert(id);
        // Added without push_heap, which keeps the heap valid only while it is empty, so this
        // comes before any other work.
        work_.push_back({std::move(fd), std::move(path), id, tag, {}});
    }
    workChanged_.notify_one();
}

bool FolderPool::mayListMore() const {
    // A waiting walk lifts the limit: the folder it wants may still be in the heap, and with the
    // lead full no thread would list it.
    return stopping_ || (!work_.empty() && (waiting_ || readySongs_ < kLeadSongs));
}

void FolderPool::run() {
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            workChanged_.wait(lock, [this] { return mayListMore(); });
            if (stopping_)
                return;
            std::pop_heap(work_.begin(), work_.end(),
                          [](const Work& a, const Work& b) { return later(a.place, b.place); });
            work = std::move(work_.back());
            work_.pop_back();
        }
        Fd fd = std::move(work.fd);
        if (!fd.valid()) {
            FolderId id;
            bool passed = false;
            fd = openFolder(AT_FDCWD, work.path.c_str(), id, passed);
        }
        FolderListing listing = fd.valid() ? listFolder(std::move(fd), work.tag, names_) : FolderListing{};
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            for (std::size_t i = 0; i < listing.folders.size(); ++i) {
                const ListedFolder& sub = listing.folders[i];
                // A path the walk leaves out (too long to open by it) claims nothing: the same folder may
                // still come by a shorter one.
                std::string path = work.path + "/" + sub.name;
                if (sub.state != ListedFolder::State::Open || path.size() >= PATH_MAX ||
                    !claimed_.insert(sub.id).second)
                    continue;
                std::vector<std::uint32_t> place = work.place;
                place.push_back(static_cast<std::uint32_t>(i));
                work_.push_back({Fd(), std::move(path), sub.id, subTag_, std::move(place)});
                std::push_heap(work_.begin(), work_.end(),
                               [](const Work& a, const Work& b) { return later(a.place, b.place); });
            }
            readySongs_ += listing.songs.size();
            ready_.emplace(work.id, std::move(listing));
        }
        workChanged_.notify_all();
        listed_.notify_all();
    }
}

FolderListing FolderPool::take(FolderId id, const std::function<bool()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (auto it = ready_.find(id); it != ready_.end()) {
            FolderListing listing = std::move(it->second);
            ready_.erase(it);
            readySongs_ -= listing.songs.size();
            waiting_ = false;
            lock.unlock();
            workChanged_.notify_all();
            return listing;
        }
        if (!waiting_) {
            // The walk waits: the threads go on whatever lead they have.
            waiting_ = true;
            workChanged_.notify_all();
        }
        if (listed_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
            // The callback runs unlocked so that threads can publish meanwhile; the loop then
            // searches `ready_` again before it waits.
            lock.unlock();
            const bool goOn = whileWaiting();
            lock.lock();
            if (!goOn) {
                waiting_ = false;
                return {};
            }
        }
    }
}

} // namespace tunedeck::catalogue
