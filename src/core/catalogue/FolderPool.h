#pragma once

#include "catalogue/FolderListing.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tunedeck::catalogue {

// A few threads that list the folders of a walk ahead of it: each folder is one piece of work (listed,
// its names ordered, its songs opened and their tags read), and every folder they find is listed once,
// however many links lead to it. The walk takes the listings in its own order, so what it makes of them is
// what the walk on one thread makes.
class FolderPool {
public:
    // `subTag` says which tag the songs of every folder below the first are read for.
    FolderPool(int threads, TagRead subTag, const NameOrder& names);
    ~FolderPool();
    FolderPool(const FolderPool&) = delete;
    FolderPool& operator=(const FolderPool&) = delete;

    // The first folder of the walk, from its open handle (taken over), at `path`.
    void start(Fd fd, std::string path, FolderId id, TagRead tag);
    // The listing of a folder met in a listing. Until it is ready `whileWaiting` runs now and then; when it
    // returns false the wait is given up and the listing is empty.
    FolderListing take(FolderId id, const std::function<bool()>& whileWaiting);

private:
    struct Work {
        Fd fd; // none: open `path`
        std::string path;
        FolderId id;
        TagRead tag = TagRead::None;
        // Where the folder stands in the walk: the place of each folder on the way to it among its
        // siblings. The least comes first, which is the walk's own order.
        std::vector<std::uint32_t> place;
    };
    void run();
    bool mayListMore() const;

    const TagRead subTag_;
    const NameOrder& names_;
    std::mutex mutex_;
    std::condition_variable workChanged_;
    std::condition_variable listed_;
    std::vector<Work> work_; // a heap: the folder the walk reaches first is listed first
    std::set<FolderId> claimed_;
    std::map<FolderId, FolderListing> ready_;
    std::size_t readySongs_ = 0;
    bool waiting_ = false;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

// How many threads list folders on a machine with `hardware` of them: one (the walk lists as it goes)
// below four.
int walkThreadsFor(unsigned hardware);

} // namespace tunedeck::catalogue
