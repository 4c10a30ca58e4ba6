#pragma once

#include "metadata/Id3Tag.h"
#include "platform/AppError.h"
#include "platform/ErrorReport.h"

#include <string>

namespace tunedeck::test {

// A tag write or removal as the Properties dialog makes it: true when it took; otherwise false, with its
// failure reported through `platform`.
template <class Write> bool reported(Platform& platform, Write write) {
    try {
        write();
        return true;
    } catch (const AppError& e) {
        reportError(platform, e);
        return false;
    }
}

inline bool writeTagReported(Platform& platform, const std::string& path, const TagInfo& tag) {
    return reported(platform, [&] { writeTag(path, tag); });
}

inline bool removeTagReported(Platform& platform, const std::string& path) {
    return reported(platform, [&] { removeTag(path); });
}

} // namespace tunedeck::test
