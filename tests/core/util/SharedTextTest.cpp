#include "util/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using tunedeck::SharedText;

// Equal texts are one object however they are made, and the text outlives every holder but the last.
TEST(SharedText, EqualTextsAreOneObject) {
    std::string made = "/Jazz";
    made += "/Quartet";
    const SharedText a("/Jazz/Quartet");
    const SharedText b(made);
    EXPECT_EQ(a.identity(), b.identity());
    EXPECT_EQ(a, "/Jazz/Quartet");
    EXPECT_NE(SharedText("/Jazz").identity(), a.identity());
    EXPECT_TRUE(SharedText("").empty());
    EXPECT_EQ(SharedText("").str(), "");

    SharedText kept;
    {
        SharedText first("only here");
        kept = first;
    }
    EXPECT_EQ(kept.str(), "only here");
    EXPECT_EQ(SharedText("only here").identity(), kept.identity());
}

// Threads that make, copy and drop the same few texts at once each read back what they made: a text dropped
// by its last holder on one thread while another asks for it again is neither lost nor freed twice.
TEST(SharedText, ThreadsShareAndDropTexts) {
    const std::vector<std::string> texts = {"/a", "/b", "/a/b", "(unknown)", "Album 1"};
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                const std::string& want = texts[static_cast<std::size_t>(i + t) % texts.size()];
                SharedText held(want);
                SharedText copy = held;
                if (copy.str() != want)
                    ++wrong[static_cast<std::size_t>(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

} // namespace
