// The start of the real program as a user meets it: build-rel/tunedeck started as a child on a generated
// library, timed from its start until the list filled with every song has been painted, less the same for
// an empty songs folder, beside the bare system-call loops measured in the same run.
//
// Usage: bench_StartBench [--build DIR] [--library FOLDER] [--rounds N] [--million] [--no-scaling] [--xvfb]
//   --build    the folder holding tunedeck (default: the build this program belongs to)
//   --library  keep the libraries there and reuse them on the next run (default: a temporary folder)
//   --rounds   runs of each figure, each beside a run of its bare loop in turn; the medians count (default 5)
//   --million  scaling also at 1,000,000 songs (about 4 GB of disk, a minute to make)
//   --no-scaling  only the 100,000-song library
//   --xvfb     under xvfb-run with the xcb platform instead of Qt's offscreen platform; times then count
//              from main(), since the X server's own start is no part of the program's
//
// The program reports through its test hooks (see the README): TUNEDECK_REPORT_LOADED gives it a pipe for
// the line it writes once loading is done and painted, TUNEDECK_REPORT_REFRESHES makes it run View >
// Refresh after that, and TUNEDECK_WALK_THREADS chooses the walk. Memory comes from /proc/PID/status.

#include "BenchSupport.h"
#include "Mp3Maker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSongsPerAlbum = 100;

struct Options {
    std::string build;
    std::string library;
    int rounds = 5;
    bool million = false;
    bool scaling = true;
    bool xvfb = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--build" && i + 1 < argc)
            o.build = argv[++i];
        else if (arg == "--library" && i + 1 < argc)
            o.library = argv[++i];
        else if (arg == "--rounds" && i + 1 < argc)
            o.rounds = std::atoi(argv[++i]);
        else if (arg == "--million")
            o.million = true;
        else if (arg == "--no-scaling")
            o.scaling = false;
        else if (arg == "--xvfb")
            o.xvfb = true;
        else
            return false;
    }
    return o.rounds > 0;
}

// Categories of 10 artists of 10 albums, 100 songs an album: 100,000 songs lie in 1,000 album folders.
// Each file holds a frame header at its start and an ID3v1 tag at its end within one block of disk.
bool makeLibrary(const fs::path& music, int songs) {
    const int albums = (songs + kSongsPerAlbum - 1) / kSongsPerAlbum;
    int made = 0;
    const std::string header("\xFF\xFB\x90\x00", 4);
    for (int a = 0; a < albums; ++a) {
        const std::string category = "Category " + std::to_string(a / 100);
        const std::string artist = "Artist " + std::to_string(a / 10);
        const std::string album = "Album " + std::to_string(a);
        const fs::path folder = music / category / artist / album;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            return false;
        for (int s = 0; s < kSongsPerAlbum && made < songs; ++s, ++made) {
            tunedeck::sample::Mp3Tag tag;
            tag.title = "Song " + std::to_string(made);
            tag.artist = "Tag Artist " + std::to_string(made % 997);
            tag.album = "Tag Album " + std::to_string(made % 4999);
            tag.genre = made % 44;
            const std::string name = std::to_string(s + 1) + " Song number " + std::to_string(made) + ".mp3";
            tunedeck::bench::writeSparseSong((folder / name).string(), 3000 + made % 1000, header,
                                             tunedeck::sample::id3v1Block(tag));
        }
    }
    return made == songs;
}

// The library of `songs` songs under root, made when missing; its Music folder.
fs::path library(const fs::path& root, int songs) {
    const fs::path dir = root / ("library-" + std::to_string(songs));
    const fs::path music = dir / "Music";
    std::error_code ec;
    fs::create_directories(dir / "Playlists", ec);
    if (fs::exists(dir / "complete", ec))
        return music;
    fs::remove_all(music, ec);
    fs::create_directories(music, ec);
    std::printf("making %d songs under %s\n", songs, music.c_str());
    std::fflush(stdout);
    if (songs > 0 && !makeLibrary(music, songs)) {
        std::fprintf(stderr, "cannot make the library under %s\n", music.c_str());
        std::exit(1);
    }
    tunedeck::bench::writeAll((dir / "complete").string(), "");
    return music;
}

// One report line of the program: name=value pairs after the first word.
struct Report {
    std::string what;
    std::map<std::string, long long> values;
    long long operator[](const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? 0 : it->second;
    }
};

Report parseReport(const std::string& line) {
    Report r;
    std::istringstream in(line);
    in >> r.what;
    for (std::string pair; in >> pair;)
        if (const auto eq = pair.find('='); eq != std::string::npos)
            r.values[pair.substr(0, eq)] = std::stoll(pair.substr(eq + 1));
    return r;
}

// What one start of the program showed.
struct Run {
    double total = 0;   // from the start until the filled list was painted, seconds
    double startup = 0; // until the walk began
    double walk = 0;    // the walk, less making rows
    double rows = 0;    // making rows
    double waited = 0;  // of the walk, waiting for listing threads
    double fill = 0;    // from the last row to Form_Load's end: arranging, the views' refresh, panel 1
    double paint = 0;   // from there until the list was painted
    int songs = 0;
    int threads = 0;
    long rssKb = 0;
    std::vector<Report> refreshes;
};

// Starts of the program, each beside the bare loop run just before it.
struct Series {
    std::vector<Run> runs;
    std::vector<double> bare;

    std::vector<double> totals() const {
        std::vector<double> t;
        for (const Run& r : runs)
            t.push_back(r.total);
        return t;
    }
    double total() const { return tunedeck::bench::median(totals()); }
    double bareMedian() const { return tunedeck::bench::median(bare); }
    // The start whose total is the median (the lower one of an even count): its breakdown and its memory.
    const Run& middle() const {
        std::vector<std::size_t> order(runs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return runs[a].total < runs[b].total; });
        return runs[order[(order.size() - 1) / 2]];
    }
};

long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

double secondsBetween(long long from, long long to) {
    return static_cast<double>(to - from) / 1e9;
}

class Starter {
public:
    Starter(const Options& o, std::string program, fs::path work)
        : o_(o), program_(std::move(program)), work_(std::move(work)) {}

    // Starts the program on `music` with tags preferred or not, on `threads` listing threads (0: its own
    // choice), waits for its reports (the load and `refreshes` Refreshes) and ends it.
    Run start(const fs::path& music, bool tags, int threads, int refreshes) {
        const fs::path app = work_ / "app";
        tunedeck::bench::writeAll((app / "tunedeck.ini").string(),
                                  "[Options]\nSetup=Yes\nSongs Directory=" + music.string() +
                                      "\nPlaylist Directory=" + (music.parent_path() / "Playlists").string() +
                                      "\n[Mpeg3]\nUseTag=" + (tags ? "True" : "False") + "\n");
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        const auto forked = Clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 3); // the child's report descriptor, kept over exec
            ::setenv("TUNEDECK_REPORT_LOADED", "3", 1);
            ::setenv("TUNEDECK_REPORT_REFRESHES", std::to_string(refreshes).c_str(), 1);
            if (threads > 0)
                ::setenv("TUNEDECK_WALK_THREADS", std::to_string(threads).c_str(), 1);
            else
                ::unsetenv("TUNEDECK_WALK_THREADS");
            ::setenv("HOME", work_.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (work_ / "run").c_str(), 1);
            ::setenv("TMPDIR", (work_ / "run").c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string self = (app / "tunedeck").string();
            if (o_.xvfb) {
                ::setenv("QT_QPA_PLATFORM", "xcb", 1);
                ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24", self.c_str(),
                         static_cast<char*>(nullptr));
            } else {
                ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
                ::execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(fds[1]);
        Run run;
        std::string pending;
        std::vector<Report> reports;
        pid_t program = pid;
        while (static_cast<int>(reports.size()) < 1 + refreshes) {
            pollfd p{fds[0], POLLIN, 0};
            // Waiting for the program's word, never guessing: two minutes without one is a failure.
            if (::poll(&p, 1, 120000) <= 0)
                fail(pid, "no report from the program within two minutes");
            char buffer[1024];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0)
                fail(pid, "the program ended without reporting");
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                reports.push_back(parseReport(pending.substr(0, nl)));
                pending.erase(0, nl + 1);
                if (reports.size() == 1)
                    program = static_cast<pid_t>(reports.front()["pid"]);
                if (reports.size() == 1)
                    run.rssKb = statusKb(program, "VmRSS");
            }
        }
        ::close(fds[0]);
        ::kill(program, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const Report& r = reports.front();
        const long long from =
            o_.xvfb ? r["main"]
                    : std::chrono::duration_cast<std::chrono::nanoseconds>(forked.time_since_epoch()).count();
        run.total = secondsBetween(from, r["painted"]);
        run.startup = secondsBetween(from, r["scan"]);
        run.rows = static_cast<double>(r["rows"]) / 1e9;
        run.waited = static_cast<double>(r["waited"]) / 1e9;
        run.walk = secondsBetween(r["scan"], r["walked"]) - run.rows;
        run.fill = secondsBetween(r["walked"], r["done"]);
        run.paint = secondsBetween(r["done"], r["painted"]);
        run.songs = static_cast<int>(r["songs"]);
        run.threads = static_cast<int>(r["threads"]);
        run.refreshes.assign(reports.begin() + 1, reports.end());
        return run;
    }

    // `rounds` starts, each right after a run of the bare loop (with `tags`, or none when `bare` is false),
    // so both see the machine as it is at that moment.
    Series series(const fs::path& music, bool tags, int threads, int refreshes = 0, bool bare = true) {
        Series s;
        for (int i = 0; i < o_.rounds; ++i) {
            if (bare)
                s.bare.push_back(
                    tunedeck::bench::seconds([&] { tunedeck::bench::bareWalk(music.string(), tags); }));
            s.runs.push_back(start(music, tags, threads, refreshes));
        }
        return s;
    }

private:
    [[noreturn]] static void fail(pid_t pid, const char* why) {
        std::fprintf(stderr, "%s\n", why);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::exit(1);
    }

    const Options& o_;
    std::string program_;
    fs::path work_;
};

constexpr int kWidth = 44;

void printBreakdown(const char* what, const Run& r) {
    std::printf("  %-*s start-up %6.1f  walk %6.1f  rows %6.1f  view fill %5.1f  first paint %5.1f ms"
                "  (%d songs, %d thread%s%s)\n",
                kWidth - 2, what, r.startup * 1000, r.walk * 1000, r.rows * 1000, r.fill * 1000,
                r.paint * 1000, r.songs, r.threads, r.threads == 1 ? "" : "s",
                r.threads > 1
                    ? (", waited " + std::to_string(static_cast<int>(r.waited * 1000)) + " ms").c_str()
                    : "");
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--build DIR] [--library FOLDER] [--rounds N] [--million] [--no-scaling] "
                     "[--xvfb]\n",
                     argv[0]);
        return 2;
    }
    if (o.build.empty())
        o.build = fs::canonical("/proc/self/exe").parent_path().parent_path().string();
    const std::string program = o.build + "/tunedeck";
    if (::access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "missing %s: build it first\n", program.c_str());
        return 1;
    }

    const std::string workDir = tunedeck::bench::freshFolder("tunedeck-start");
    if (workDir.empty())
        return 1;
    const fs::path work = workDir;
    fs::create_directories(work / "app");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);
    // A copy beside its own settings file, which then wins over any other.
    fs::copy_file(program, work / "app" / "tunedeck");
    const fs::path root = o.library.empty() ? work / "libraries" : fs::path(o.library);

    const fs::path empty = library(root, 0);
    const fs::path music = library(root, 100000);
    std::vector<int> sizes;
    if (o.scaling) {
        sizes.push_back(300000);
        if (o.million)
            sizes.push_back(1000000);
    }
    std::map<int, fs::path> larger;
    for (int n : sizes)
        larger[n] = library(root, n);

    const unsigned hardware = std::thread::hardware_concurrency();
    std::printf("tunedeck: %s, %s; %u hardware threads; medians of %d starts each, every start right after "
                "a run of its bare loop\n",
                program.c_str(),
                o.xvfb ? "xcb under xvfb-run, timed from main()" : "offscreen, timed from its start",
                hardware, o.rounds);

    Starter starter(o, program, work);
    // The songs and the program's own files into the cache.
    tunedeck::bench::bareWalk(music.string(), true);
    starter.start(music, false, 0, 0);
    const Series noneSeries = starter.series(empty, false, 0, 0, false);
    const Run& none = noneSeries.middle();
    const double emptyTotal = noneSeries.total();
    std::printf(
        "empty songs folder: painted after %.1f ms (start-up before the walk %.1f ms), VmRSS %.1f MiB\n",
        emptyTotal * 1000, none.startup * 1000, static_cast<double>(none.rssKb) / 1024);

    const Series names1 = starter.series(music, false, 1, 1);
    const Series tags1 = starter.series(music, true, 1);
    const Series namesN = starter.series(music, false, 0, 1);
    const Series tagsN = starter.series(music, true, 0);
    std::vector<double> namesBare = names1.bare;
    namesBare.insert(namesBare.end(), namesN.bare.begin(), namesN.bare.end());
    std::vector<double> tagsBare = tags1.bare;
    tagsBare.insert(tagsBare.end(), tagsN.bare.begin(), tagsN.bare.end());
    auto spread = [](const std::vector<double>& v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return std::to_string(static_cast<int>(*lo * 1000 + 0.5)) + "-" +
               std::to_string(static_cast<int>(*hi * 1000 + 0.5)) + " ms";
    };
    std::printf(
        "bare loop over 100,000 songs (median, spread): openat+fstat+close %.1f ms (%s); the same + pread "
        "of 128 bytes %.1f ms (%s)\n\n",
        tunedeck::bench::median(namesBare) * 1000, spread(namesBare).c_str(),
        tunedeck::bench::median(tagsBare) * 1000, spread(tagsBare).c_str());

    bool met = true;
    auto figure = [&](const char* what, double t, double bare, double goal) {
        tunedeck::bench::row(kWidth, what, t, bare, goal);
        met = met && t / bare <= goal;
    };
    // Each start less the empty one, beside the bare loop run just before it: how far the ratios spread.
    auto ratios = [&](const Series& s) {
        double lo = 1e9, hi = 0;
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const double r = (s.runs[i].total - emptyTotal) / s.bare[i];
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        std::vector<double> less;
        for (const double t : s.totals())
            less.push_back(t - emptyTotal);
        std::printf("  %-*s program %s, bare %s, ratio %.2f-%.2f\n", kWidth - 2, "", spread(less).c_str(),
                    spread(s.bare).c_str(), lo, hi);
    };
    auto startFigure = [&](const char* what, const Series& s, double goal) {
        figure(what, s.total() - emptyTotal, s.bareMedian(), goal);
        ratios(s);
    };
    std::printf("end to end, 100,000 songs, less the empty start (medians):\n");
    startFigure("folder names, single walk", names1, 1.2);
    startFigure("tags, single walk", tags1, 1.2);
    const bool parallel = tagsN.middle().threads > 1;
    if (parallel) {
        startFigure("tags, parallel walk (vs single-thread bare)", tagsN, 0.5);
        tunedeck::bench::row(kWidth, "folder names, parallel walk", namesN.total() - emptyTotal,
                             namesN.bareMedian(), 1.2);
        ratios(namesN);
    } else {
        std::printf("  (below 4 hardware threads the program walks on one thread: no parallel figure)\n");
    }

    std::printf("\nRefresh of 100,000 songs beside the start that loaded them (walk to painted list):\n");
    auto refreshFigure = [&](const char* what, const Series& s) {
        std::vector<double> refreshes, starts;
        for (const Run& r : s.runs) {
            const Report& f = r.refreshes.front();
            refreshes.push_back(secondsBetween(f["scan"], f["painted"]));
            // What the start spent from the walk's beginning to the painted list.
            starts.push_back(r.total - r.startup);
        }
        figure(what, tunedeck::bench::median(refreshes), tunedeck::bench::median(starts), 1.2);
    };
    refreshFigure("Refresh, single walk (vs its start)", names1);
    if (parallel)
        refreshFigure("Refresh, parallel walk (vs its start)", namesN);

    std::printf("\nwhere the time goes (ms):\n");
    printBreakdown("empty songs folder", none);
    printBreakdown("folder names, single walk", names1.middle());
    printBreakdown("tags, single walk", tags1.middle());
    printBreakdown("folder names, program's own walk", namesN.middle());
    printBreakdown("tags, program's own walk", tagsN.middle());

    std::printf(
        "\nresident memory after loading (VmRSS; the goal is 250 bytes a song beyond the empty program):\n");
    auto memory = [&](const char* what, const Run& r) {
        const double perSong = static_cast<double>(r.rssKb - none.rssKb) * 1024 / std::max(1, r.songs);
        std::printf("  %-*s %7.1f MiB, %6.0f bytes a song  %s\n", kWidth - 2, what,
                    static_cast<double>(r.rssKb) / 1024, perSong, perSong <= 250 ? "ok" : "OVER");
    };
    memory("100,000 songs, folder names, single walk", names1.middle());
    memory("100,000 songs, tags, single walk", tags1.middle());
    if (parallel) {
        memory("100,000 songs, folder names, parallel", namesN.middle());
        memory("100,000 songs, tags, parallel", tagsN.middle());
    }

    if (!sizes.empty()) {
        std::printf("\nscaling, folder names, the program's own walk (per song beside 100,000 songs):\n");
        const double base = (namesN.total() - emptyTotal) / 100000;
        std::printf("  %-*s %9.1f ms  %6.2f us a song\n", kWidth - 2, "100,000 songs",
                    (namesN.total() - emptyTotal) * 1000, base * 1e6);
        for (int n : sizes) {
            const Series scaled = starter.series(larger[n], false, 0, 0, false);
            const Run& r = scaled.middle();
            const double per = (scaled.total() - emptyTotal) / n;
            const std::string what = std::to_string(n / 1000) + ",000 songs";
            std::printf("  %-*s %9.1f ms  %6.2f us a song  ratio %5.2f  (goal <= 1.2) %s\n", kWidth - 2,
                        what.c_str(), (scaled.total() - emptyTotal) * 1000, per * 1e6, per / base,
                        per / base <= 1.2 ? "ok" : "OVER");
            met = met && per / base <= 1.2;
            memory(what.c_str(), r);
        }
    }

    // The libraries go with the work folder unless they were asked to be kept elsewhere.
    std::error_code ec;
    fs::remove_all(work, ec);
    return met ? 0 : 1;
}
