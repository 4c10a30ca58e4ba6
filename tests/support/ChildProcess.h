#pragma once

#include <functional>

namespace tunedeck::test {

// Runs `body` in a forked child and returns its exit status: 0 when it returned true, 1 when it returned
// false, 100 + the signal's number when a signal ended it.
int inChild(const std::function<bool()>& body);

// The same with a file-size limit of `bytes` in the child: root cannot write past it either, and with
// SIGXFSZ ignored a write that reaches it fails with EFBIG instead of ending the child.
int underFileSizeLimit(long bytes, const std::function<bool()>& body);

} // namespace tunedeck::test
