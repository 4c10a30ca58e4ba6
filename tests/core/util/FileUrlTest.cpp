#include "util/FileUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace tunedeck;

// A path of any bytes, UTF-8 or not, becomes a URL of plain ASCII and reads back exactly.
TEST(FileUrl, PathsRoundTrip) {
    const std::pair<std::string, std::string> cases[] = {
        {"/music/a.mp3", "file:///music/a.mp3"},
        {"/music/My Song.mp3", "file:///music/My%20Song.mp3"},
        {"/music/100%.mp3", "file:///music/100%25.mp3"},
        {"/music/a#b?c.mp3", "file:///music/a%23b%3Fc.mp3"},
        {"/music/Caf\xC3\xA9.mp3", "file:///music/Caf%C3%A9.mp3"},
        {"/music/Caf\xE9.mp3", "file:///music/Caf%E9.mp3"}, // Latin-1, not UTF-8
        {"/music/line\nbreak.mp3", "file:///music/line%0Abreak.mp3"},
    };
    for (const auto& [path, url] : cases) {
        EXPECT_EQ(fileUrl(path), url);
        const std::optional<std::string_view> encoded = fileUrlPath(url);
        ASSERT_TRUE(encoded) << url;
        EXPECT_EQ(percentDecode(*encoded), path) << url;
    }
}

// The forms other programs write name a local file; another machine's file, or no file URL, names none.
TEST(FileUrl, ReadsTheLocalForms) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"file:///m/a.mp3", "/m/a.mp3"},
        {"file://localhost/m/a.mp3", "/m/a.mp3"},
        {"FILE://LocalHost/m/a.mp3", "/m/a.mp3"},
        {"file:/m/a.mp3", "/m/a.mp3"},
        {"file://otherhost/m/a.mp3", std::nullopt},
        {"file://", std::nullopt},
        {"file:m/a.mp3", std::nullopt},
        {"http://host/a.mp3", std::nullopt},
        {"/m/a.mp3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(fileUrlPath(url), path) << url;
}

// A '%' without two hex digits after it is a plain '%'.
TEST(FileUrl, LoneEscapesStay) {
    EXPECT_EQ(percentDecode("a%2"), "a%2");
    EXPECT_EQ(percentDecode("a%zz%41"), "a%zzA");
    EXPECT_EQ(percentDecode("%"), "%");
}

} // namespace
