// Times the shared-text pool on rows whose tags differ song by song: each row takes an artist (of 997), an
// album (of 4,999) and a genre (of 44), one step per song, and keeps them until all rows are dropped at
// once. Rounds start from an empty pool, so each text is new the first time and found in the pool after.
// Usage: bench_SharedTextBench [rows] [rounds] [threads]   (default 100000 rows, 9 rounds, on 1, 2 and 6
// threads)

#include "BenchSupport.h"
#include "metadata/Genres.h"
#include "util/SharedText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using tunedeck::SharedText;

struct Times {
    double make = 0;
    double drop = 0;
};

// The texts the rows take, three a row, in row order.
std::vector<std::string> rowTexts(int rows) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(rows) * 3);
    for (int i = 0; i < rows; ++i) {
        texts.push_back("Tag Artist " + std::to_string(i % 997));
        texts.push_back("Tag Album " + std::to_string(i % 4999));
        texts.emplace_back(tunedeck::kGenreNames[static_cast<std::size_t>(i % 44)]);
    }
    return texts;
}

// The rows split into `threads` runs of neighbouring rows, as a parallel walk hands out folders.
Times round(const std::vector<std::string>& texts, int threads) {
    std::vector<std::vector<SharedText>> kept(static_cast<std::size_t>(threads));
    const std::size_t rows = texts.size() / 3;
    auto work = [&](auto each) {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t)
            running.emplace_back([&, t] {
                const std::size_t from =
                    rows * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
                const std::size_t to =
                    rows * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
                each(kept[static_cast<std::size_t>(t)], from * 3, to * 3);
            });
        for (std::thread& thread : running)
            thread.join();
    };
    for (auto& k : kept)
        k.reserve(texts.size() / static_cast<std::size_t>(threads) + 3);
    Times times;
    times.make = tunedeck::bench::seconds([&] {
        work([&](std::vector<SharedText>& out, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                out.emplace_back(std::string_view(texts[i]));
        });
    });
    times.drop = tunedeck::bench::seconds(
        [&] { work([&](std::vector<SharedText>& out, std::size_t, std::size_t) { out.clear(); }); });
    return times;
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const std::vector<std::string> texts = rowTexts(rows);
    const double interns = static_cast<double>(texts.size());
    std::vector<int> counts = {1, 2, 6};
    if (argc > 3)
        counts = {std::max(1, std::atoi(argv[3]))};
    for (int threads : counts) {
        std::vector<double> make, drop;
        for (int r = 0; r < rounds; ++r) {
            const Times t = round(texts, threads);
            make.push_back(t.make);
            drop.push_back(t.drop);
        }
        std::printf("%d thread%s  %7.0f interns  %6.1f ns/intern  %6.1f ns/drop  (medians of %d rounds)\n",
                    threads, threads == 1 ? " " : "s", interns, tunedeck::bench::median(make) * 1e9 / interns,
                    tunedeck::bench::median(drop) * 1e9 / interns, rounds);
    }
    return 0;
}
