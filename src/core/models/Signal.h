#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tunedeck {

// The listener's end of a connection: it disconnects when it goes, so a view that is destroyed is never
// called again. It may outlive what it listens to; disconnecting then does nothing.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> undo) : undo_(std::move(undo)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : undo_(std::exchange(other.undo_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            undo_ = std::exchange(other.undo_, {});
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto undo = std::exchange(undo_, {}))
            undo();
    }
    bool connected() const { return static_cast<bool>(undo_); }

private:
    std::function<void()> undo_;
};

// The listeners of one source, each held until its Connection goes. A listener that disconnects itself or
// another one while a notice runs is safe: a disconnected listener is not called again, not even later in
// the same notice; one connected during a notice hears the next one.
template <class Listener> class ListenerList {
public:
    ListenerList() = default;
    // Listeners belong to the source they connected to: a copy of a model starts with none, and an
    // assignment keeps the listeners of the one assigned to.
    ListenerList(const ListenerList& /*other*/) {}
    ListenerList& operator=(const ListenerList& /*other*/) { return *this; }

    Connection add(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
        state_->entries.push_back(entry);
        return Connection([weak = std::weak_ptr<State>(state_), entry = std::weak_ptr<Entry>(entry)] {
            auto state = weak.lock();
            auto gone = entry.lock();
            if (!state || !gone)
                return;
            gone->live = false;
            state->sweep();
        });
    }

    // Lists are walked on every row notice, so a notice copies no list.
    template <class F> void forEach(F&& f) const {
        State& state = *state_;
        const std::size_t count = state.entries.size();
        if (count == 0)
            return;
        struct Walk {
            State& state;
            explicit Walk(State& s) : state(s) { ++state.walking; }
            ~Walk() {
                --state.walking;
                state.sweep();
            }
            Walk(const Walk&) = delete;
            Walk& operator=(const Walk&) = delete;
        } walk(state);
        for (std::size_t i = 0; i < count; ++i) {
            // Entries stay alive until the walk ends; a listener that connects another may move the list's
            // pointers, but not the entries they point to.
            const Entry* entry = state.entries[i].get();
            if (entry->live)
                f(entry->listener);
        }
    }

private:
    struct Entry {
        Listener listener;
        bool live;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
        int walking = 0;
        // Entries leave the list only between notices, so a walk's positions stay put.
        void sweep() {
            if (walking == 0)
                std::erase_if(entries, [](const std::shared_ptr<Entry>& e) { return !e->live; });
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A model's change notice: models announce changes, the front end listens.
template <class... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Connection connect(Slot slot) { return slots_.add(std::move(slot)); }
    void operator()(Args... args) const {
        slots_.forEach([&](const Slot& slot) { slot(args...); });
    }

private:
    ListenerList<Slot> slots_;
};

} // namespace tunedeck
