#pragma once

#include "platform/FileIdentity.h"
#include "platform/FileOps.h"
#include "util/Fd.h"

#include <string>
#include <string_view>

namespace tunedeck {

// Appends whole lines to an existing playlist file, ending them as most of its lines end (CR LF in an
// empty file). A line that cannot be written in full is taken back, so the file never ends in half a
// line; close() flushes to disk. Every failure throws AppError.
class PlaylistAppender {
public:
    explicit PlaylistAppender(const std::string& path);
    PlaylistAppender(const PlaylistAppender&) = delete;
    PlaylistAppender& operator=(const PlaylistAppender&) = delete;

    void appendLine(const std::string& line);
    // Lines as another program wrote them, each with its own end; the file's end for a last one without.
    void appendLines(std::string_view lines);
    void close();

    // Every byte this appender put at the end of the file, a line end for a last line without one first.
    const std::string& written() const { return written_; }
    // The file as close() left it.
    const FileIdentity& identity() const { return identity_; }

private:
    void writeAll(const std::string& bytes);

    Fd fd_;
    long long end_ = 0; // size of the file up to its last whole line
    std::string lineEnd_ = "\r\n";
    std::string written_;
    FileIdentity identity_;
};

} // namespace tunedeck
