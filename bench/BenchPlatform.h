#pragma once

#include "platform/Platform.h"
#include "platform/WindowHost.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tunedeck::bench {

// Enough of a desktop for the core in a benchmark: questions are answered Yes, the first few boxes are
// printed (a benchmark expects none), collation is the C library's on case-folded text, hand-offs start.
// Its main window is never on screen.
class BenchPlatform : public NullPlatform, public NullWindowHost {
public:
    int boxes = 0;
    std::string folder = "/tmp";

    MsgResult messageBox(const std::string& text, MsgButtons, MsgIcon, const std::string&) override {
        if (++boxes <= 3)
            std::fprintf(stderr, "box: %s\n", text.c_str());
        return MsgResult::Yes;
    }
    std::string collationKey(const std::string& text) override {
        std::string folded(text);
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string key(folded.size() * 2 + 1, '\0');
        std::size_t n = std::strxfrm(key.data(), folded.c_str(), key.size());
        if (n >= key.size()) {
            key.resize(n + 1);
            n = std::strxfrm(key.data(), folded.c_str(), key.size());
        }
        key.resize(n);
        return key;
    }
    std::string programFolder() override { return folder; }
    std::string userConfigFolder() override { return folder; }
    int shellOpen(const std::string&, const std::string&) override { return ShellResult::kStarted; }
};

// Wall-clock seconds one run of `work` takes.
inline double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tunedeck::bench
