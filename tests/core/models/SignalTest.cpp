#include "models/Signal.h"
#include "models/ListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tunedeck;

// A listener hears notices while its connection lives, and never after the connection goes.
TEST(Signal, ConnectionEndsListeningWhenItGoes) {
    Signal<int> signal;
    std::vector<int> heard;
    {
        Connection c = signal.connect([&](int v) { heard.push_back(v); });
        signal(1);
    }
    signal(2);
    Connection kept = signal.connect([&](int v) { heard.push_back(v * 10); });
    signal(3);
    kept.disconnect();
    signal(4);
    EXPECT_EQ(heard, (std::vector<int>{1, 30}));
    EXPECT_FALSE(kept.connected());
}

// A connection that outlives its signal, or is moved away, disconnects once and harmlessly.
TEST(Signal, ConnectionOutlivesItsSignalAndMoves) {
    int heard = 0;
    Connection outer;
    {
        Signal<> signal;
        Connection first = signal.connect([&] { ++heard; });
        outer = std::move(first);
        EXPECT_FALSE(first.connected());
        signal();
        first.disconnect();
        signal();
    }
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(outer.connected());
    outer.disconnect();
    EXPECT_FALSE(outer.connected());
}

// A listener that disconnects another one during a notice keeps that one from being called in the same
// notice; one connected during a notice hears only the next.
TEST(Signal, ChangesDuringANoticeAreSafe) {
    Signal<> signal;
    std::vector<std::string> heard;
    std::optional<Connection> second;
    std::optional<Connection> late;
    Connection first = signal.connect([&] {
        heard.push_back("first");
        second.reset();
        if (!late)
            late = signal.connect([&] { heard.push_back("late"); });
    });
    second = signal.connect([&] { heard.push_back("second"); });
    signal();
    signal();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late"}));
}

// A listener may end its own connection while it is being called.
TEST(Signal, ListenerEndsItsOwnConnection) {
    Signal<> signal;
    int heard = 0;
    auto self = std::make_unique<Connection>();
    *self = signal.connect([&] {
        ++heard;
        self.reset();
    });
    signal();
    signal();
    EXPECT_EQ(heard, 1);
}

// A list's observer is told of changes until its connection goes.
TEST(Signal, ListObserverConnection) {
    ListView list({Column{"Name"}});
    struct Inserts : ListObserver {
        int count = 0;
        void endInsert() override { ++count; }
    } inserts;
    {
        Connection c = list.addObserver(&inserts);
        list.add("a");
    }
    list.add("b");
    EXPECT_EQ(inserts.count, 1);
}

// A copy of a model is a value: its notices reach none of the original's listeners.
TEST(Signal, CopyStartsWithoutListeners) {
    Signal<> original;
    int heard = 0;
    Connection c = original.connect([&] { ++heard; });
    Signal<> copy = original;
    copy();
    original = copy;
    original();
    EXPECT_EQ(heard, 1);
}
