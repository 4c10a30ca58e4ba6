#pragma once

#include "util/Fd.h"

#include "catalogue/FolderStamp.h"
#include "catalogue/NameOrder.h"
#include "catalogue/SongRows.h"

#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tunedeck::catalogue {

// Which folder a handle stands for, however it was reached: links to one folder give the same identity.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FolderId& a, const FolderId& b) {
        return a.device == b.device && a.inode == b.inode;
    }
    friend bool operator<(const FolderId& a, const FolderId& b) {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    }
};

// One song file of a listed folder: its name as the folder spells it and what opening it told.
struct ListedSong {
    std::string name;
    SongFacts facts;
};

// One sub-folder of a listed folder. Open: it opened, and `id` says which folder it is. Unopened: it could
// not be opened (no access), so it lists as empty. Passed: a view of the kernel's, or one that cannot be
// told apart from others: it is passed over. Unchecked: not opened yet (see openSubfolder).
struct ListedFolder {
    enum class State { Open, Unopened, Passed, Unchecked };
    std::string name;
    State state = State::Passed;
    FolderId id;
    FolderStamp stamp; // when it was opened
};

// What a walk needs of one folder, in the order the walk uses it: the songs in the locale's natural order
// of their names (the song names, without the ending), each already opened, its first frame and its tag read
// as asked, then the sub-folders in that order too. Names whose keys tie keep an order by their bytes, so
// every walk of the same folder gives the same order.
struct FolderListing {
    std::vector<ListedSong> songs;
    std::vector<ListedFolder> folders;
    // The folder's own handle, kept when its sub-folders are left unchecked.
    Fd folder;
};

// True when the directory entry is a regular file, following a symbolic link (a broken one counts too).
bool isFileEntry(int dirfd, const dirent* entry);

// The handle of a folder to list, or none when it cannot be opened; `id` tells which folder it is.
// `passed` is set for a folder the walk does not enter (the kernel's own file systems). `stamp`, when given,
// takes the folder's change times as it was opened.
Fd openFolder(int dirfd, const char* path, FolderId& id, bool& passed, FolderStamp* stamp = nullptr);

// Lists the folder the handle stands for (taking the handle over), opening every song for its first frame
// and reading its tag as `wantTag` says.
// With `Subfolders::Later` the sub-folders are left unchecked and the listing keeps the handle, so a walk
// that enters them one after another opens each once, by its own name, with openSubfolder.
enum class Subfolders { Now, Later };
FolderListing listFolder(Fd fd, TagRead wantTag, const NameOrder& names,
                         Subfolders subfolders = Subfolders::Now);

// Opens an unchecked sub-folder of the listing, setting its state and id; its handle when it is Open.
Fd openSubfolder(const FolderListing& listing, ListedFolder& folder);

} // namespace tunedeck::catalogue
