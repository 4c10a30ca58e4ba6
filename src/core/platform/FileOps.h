#pragma once

#include "util/Fd.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tunedeck {

// True when a name typed by the user can only name a file inside the folder it is joined to: not empty,
// not "." or "..", and free of path separators and NUL characters.
bool isPlainFileName(const std::string& name);

// A plain file name that also holds no line break or other control byte: such a name would break the line
// that names the file in a playlist, and no one means to type one.
bool isTypedFileName(const std::string& name);

// Creates an empty file that must not exist yet. Returns false (and creates nothing) when the name is
// taken by any entry, a dangling link included. Throws AppError with errno on any other failure.
bool createExclusive(const std::string& path);

// The two calls renameNoReplace tries before a plain rename; a test puts in ones that fail as a file
// system without them does.
struct RenameCalls {
    int (*renameat2)(int, const char*, int, const char*, unsigned) = ::renameat2;
    int (*link)(const char*, const char*) = ::link;
};

// Renames a file without ever replacing one that already stands at `to`. Throws AppError (EEXIST when
// the name is taken). Where the file system has neither RENAME_NOREPLACE nor hard links (exFAT, many FUSE
// drivers), the name is checked to be free and a plain rename follows, as `mv -n` does: another program
// that makes the name in that moment is the one thing this cannot stop.
void renameNoReplace(const std::string& from, const std::string& to, const RenameCalls& calls = {});

// Flushes a written file to its disk (fsync), through a call a test may replace to make the disk refuse
// it; nullptr puts fsync back. Returns 0 or -1 with errno set, as fsync does.
using FlushCall = int (*)(int fd);
void setFlushCall(FlushCall call);
int flushToDisk(int fd);

// Opens an existing regular file without ever waiting on it. A FIFO, socket or device standing under the
// name is refused (EINVAL; a folder EISDIR) rather than stalling the command until another program opens
// its other end. `flags` holds the access mode and may add O_APPEND. The descriptor is close-on-exec and
// blocking again; -1 with errno set on failure.
int openRegularFile(const std::string& path, int flags = O_RDONLY);

// Why the file at `path` cannot be read: 0 when it can; ENOENT when nothing stands under the name (or a
// folder of the path is missing or a file); else the reason, such as EACCES, or EISDIR for a folder and
// EINVAL for a FIFO or device in the file's place. A file that is there is never taken for a missing one.
int unreadableReason(const std::string& path);

// openRegularFile for a file that must open: throws AppError with errno when it does not.
Fd openExisting(const std::string& path, int flags = O_RDONLY);

// The size of an open file, as it stands now; throws AppError with errno when it cannot be read.
long long fileSize(const Fd& fd);

} // namespace tunedeck
