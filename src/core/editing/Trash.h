#pragma once

#include <string>

namespace tunedeck {

class Platform;

// Deletes a file the user confirmed: to the desktop's trash. Where the trash cannot take it, the user is
// asked (naming the file without its folder) before it is deleted for good; false when the answer is No
// and the file stays. Throws AppError with errno when the file cannot be unlinked.
bool discardFile(Platform& platform, const std::string& path);

// The question before a file the trash refused is deleted for good, Return answering No; true for Yes.
bool confirmDeleteForGood(Platform& platform, const std::string& path);

// The same question asked once for `count` files the trash refused; true for Yes to all.
bool confirmDeleteAllForGood(Platform& platform, int count);

// Deletes a file for good; throws AppError with errno.
void unlinkFile(const std::string& path);

} // namespace tunedeck
