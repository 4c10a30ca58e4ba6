#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tunedeck {

// A minimal observer list: models announce changes, the front end listens.
template <class... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    void connect(Slot slot) { slots_.push_back(std::move(slot)); }
    void operator()(Args... args) const {
        for (const auto& slot : slots_)
            slot(args...);
    }

private:
    std::vector<Slot> slots_;
};

} // namespace tunedeck
