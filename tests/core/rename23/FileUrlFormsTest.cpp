#include "editing/FileTransfer.h"
#include "playlists/PlaylistLines.h"
#include "util/FileUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tunedeck;

// A path is escaped as the desktop's file managers write it: the punctuation they keep stays, the rest
// (';' and the brackets included) becomes %XX with capital hex digits.
TEST(FileUrlForms, EscapesAsAFileManagerDoes) {
    const std::pair<std::string, std::string> cases[] = {
        {"/m/Rock & Roll (Live) +1, $5 @home=x:y!*'~_-.mp3",
         "file:///m/Rock%20&%20Roll%20(Live)%20+1,%20$5%20@home=x:y!*'~_-.mp3"},
        {"/m/a;b [c] {d} <e> \"f\" ^g `h| \\i.mp3",
         "file:///m/a%3Bb%20%5Bc%5D%20%7Bd%7D%20%3Ce%3E%20%22f%22%20%5Eg%20%60h%7C%20%5Ci.mp3"},
        {"/m/100%#?.mp3", "file:///m/100%25%23%3F.mp3"},
        {"/m/Stra\xC3\x9F"
         "e\x7F.mp3",
         "file:///m/Stra%C3%9Fe%7F.mp3"},
    };
    for (const auto& [path, url] : cases) {
        EXPECT_EQ(fileUrl(path), url);
        EXPECT_EQ(fileUrlFile(url), path) << url;
    }
}

// A URL of this machine names the path it spells once unescaped; one that escapes a '/' or a NUL, or is
// another machine's, names no file, whichever way the escape is spelt.
TEST(FileUrlForms, NamesAFileOrNone) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"file:///m/Caf%C3%A9%20(Live).mp3", "/m/Caf\xC3\xA9 (Live).mp3"},
        {"file://localhost/m/%2E%2E/a.mp3", "/m/../a.mp3"},
        {"file:/m//a.mp3", "/m//a.mp3"},
        {"file:///m/Jazz%2Fa.mp3", std::nullopt},
        {"file:///m/Jazz%2fa.mp3", std::nullopt},
        {"file:///m/a%00.mp3", std::nullopt},
        {"file://nas/m/a.mp3", std::nullopt},
        {"/m/a.mp3", std::nullopt},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(fileUrlFile(url), path) << url;
}

// A playlist line and a dropped URL agree on what a file URL names: the folded path, or nothing.
TEST(FileUrlForms, LinesAndDropsAgree) {
    const std::pair<std::string, std::string> cases[] = {
        {"file:///m/Jazz/./Blues/../a%20b.mp3", "/m/Jazz/a b.mp3"},
        {"file:////m//Jazz/a.mp3/%2e%2e/c.mp3", "/m/Jazz/c.mp3"},
        {"file:///m/Jazz%2F..%2Fa.mp3", ""},
        {"file:///m/Jazz/a%2F.mp3", ""},
    };
    for (const auto& [url, folded] : cases) {
        std::string path;
        const playlists::LineForm form = playlists::resolveLine(url, "/p", path);
        EXPECT_EQ(form, folded.empty() ? playlists::LineForm::None : playlists::LineForm::FileUrl) << url;
        EXPECT_EQ(path, folded) << url;
        const editing::DroppedFiles dropped = editing::parseUriList(url + "\r\n");
        EXPECT_EQ(dropped.others, folded.empty() ? 1 : 0) << url;
        if (!folded.empty()) {
            ASSERT_EQ(dropped.paths.size(), 1u) << url;
            EXPECT_EQ(playlists::foldPath(dropped.paths[0]), folded) << url;
        }
    }
}

// The quick test before a line is resolved lets through every line that resolves to the song, an escaped
// dot piece at the end included.
TEST(FileUrlForms, QuickTestMissesNoLine) {
    const std::vector<std::string> lines = {
        "file:///m/Jazz/a%20b.mp3",
        "file:///m/Jazz/a%20b.mp3/x/%2E%2E",
        "file:///m/Jazz/a%20b.mp3/%2e",
        "file:///m/Jazz/a%20b.mp3/x/..",
        "/m/Jazz/a b.mp3",
        "../m/Jazz/a b.mp3",
        "file://localhost/m/Jazz/a b.mp3",
    };
    for (const std::string& line : lines) {
        std::string path;
        ASSERT_NE(playlists::resolveLine(line, "/p", path), playlists::LineForm::None) << line;
        ASSERT_EQ(path, "/m/Jazz/a b.mp3") << line;
        EXPECT_TRUE(playlists::mayName(line, "a b.mp3")) << line;
    }
}

} // namespace
