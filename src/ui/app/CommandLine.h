#pragma once

#include <optional>

// The program's command line, read before any window system is asked for: --help and --version answer
// and end the program, an option that neither this program nor Qt knows ends it with the usage. Qt's own
// options (-platform, -style, -display, ...) pass through to the application object untouched.
namespace CommandLine {

inline constexpr int kUsageExit = 2;

// The exit code when the program must end here, having written its answer to stdout or stderr; nothing
// when it goes on to start.
std::optional<int> answer(int argc, const char* const* argv);

} // namespace CommandLine
