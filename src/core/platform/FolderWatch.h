#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tunedeck {

// One change the desktop saw in a watched folder. Events arrive in the order they happened, in batches
// that the front end hands to Form1::folders_Changed once they have settled a moment.
struct FolderEvent {
    enum class Kind : std::uint8_t {
        Added,      // an entry appeared: made, or moved in (then `cookie` pairs it with its Removed half)
        Removed,    // an entry went: deleted, or moved out
        Written,    // a file's contents were written and closed, or its attributes changed
        FolderGone, // the watched folder itself was deleted or moved away; it is no longer watched
        Overflow,   // the kernel dropped events: anything watched may have changed
    };
    Kind kind = Kind::Written;
    std::string folder; // the watched folder, as given to FolderWatcher::watch
    std::string name;   // the entry within it; "" for FolderGone and Overflow
    bool isFolder = false;
    std::uint32_t cookie = 0; // the two halves of one rename share it; 0 otherwise
};

// The desktop's watch of single folders (not their sub-folders). The core decides what to watch and what
// the events mean; the front end only reports them.
class FolderWatcher {
public:
    enum class Watch {
        Watching,     // events will come
        LimitReached, // the kernel refuses more watches (fs.inotify.max_user_watches)
        NoEvents,     // the folder's file system gives no events (network and FUSE mounts)
        Failed,       // the folder cannot be watched (gone, no access)
    };
    virtual ~FolderWatcher() = default;
    virtual Watch watch(const std::string& folder) = 0;
    // Stops watching one folder; its sub-folders' watches stay.
    virtual void unwatch(const std::string& folder) = 0;
    virtual void unwatchAll() = 0;
};

// A watcher that watches nothing: every folder gives no events, so the core checks them on its timer.
class NullFolderWatcher : public FolderWatcher {
public:
    Watch watch(const std::string& /*folder*/) override { return Watch::NoEvents; }
    void unwatch(const std::string& /*folder*/) override {}
    void unwatchAll() override {}
};

using FolderEvents = std::vector<FolderEvent>;

} // namespace tunedeck
