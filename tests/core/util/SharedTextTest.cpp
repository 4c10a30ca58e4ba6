#include "util/SharedText.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstddef>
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

// Thousands of texts made at once on several threads, so the pool's tables grow, while each thread drops
// a different share of them between rounds, so removals shift the texts behind them: a text someone holds
// is always found again as the same object, by every thread.
TEST(SharedText, TablesGrowWhileThreadsMakeAndDrop) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 4;
    constexpr std::size_t kPerRound = 1500;
    const auto text = [](std::size_t k) { return "Album " + std::to_string(k); };
    std::vector<std::vector<SharedText>> held(kThreads, std::vector<SharedText>(kPerRound * kRounds));
    std::vector<int> wrong(kThreads, 0);
    int disagreements = 0;
    std::barrier sync(kThreads, [&]() noexcept {
        for (std::size_t k = 0; k < held[0].size(); ++k)
            for (int t = 1; t < kThreads; ++t)
                if (!held[0][k].empty() && !held[t][k].empty() && held[0][k] != held[t][k])
                    ++disagreements;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<SharedText>& mine = held[static_cast<std::size_t>(t)];
            int& bad = wrong[static_cast<std::size_t>(t)];
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t upTo = kPerRound * static_cast<std::size_t>(round + 1);
                // Each thread walks the texts from its own starting point, so they meet on the same texts.
                for (std::size_t n = 0; n < upTo; ++n) {
                    const std::size_t k = (n + upTo * static_cast<std::size_t>(t) / kThreads) % upTo;
                    const SharedText made(text(k));
                    if (mine[k].empty())
                        mine[k] = made;
                    else if (made.identity() != mine[k].identity())
                        ++bad;
                    if (made.str() != text(k))
                        ++bad;
                }
                sync.arrive_and_wait();
                const std::size_t every = static_cast<std::size_t>(t) + 2;
                for (std::size_t k = static_cast<std::size_t>(round) % every; k < upTo; k += every)
                    mine[k] = SharedText();
                sync.arrive_and_wait();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    EXPECT_EQ(disagreements, 0);
}

} // namespace
