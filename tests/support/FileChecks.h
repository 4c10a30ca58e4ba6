#pragma once

#include "platform/AppError.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tunedeck::test {

// The names in a folder, sorted: what a failed write must leave as it found.
inline std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The failure number a step throws, 0 when it succeeds.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

} // namespace tunedeck::test
