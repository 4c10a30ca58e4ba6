#include "util/SharedText.h"

#include "util/TextHash.h"

#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

namespace tunedeck {

struct SharedText::Pool {
    // Open addressing with linear probing; a slot keeps its node's whole hash, so a probe touches a node only
    // on a likely match and growing never reads the texts. Removing shifts the run after the slot back,
    // leaving no markers that lengthen later probes.
    class Table {
    public:
        struct Slot {
            std::uint64_t hash = 0;
            Node* node = nullptr;
        };

        // The slot of the node `same` picks, or the first free one where it would go.
        template <class Same> std::size_t find(std::uint64_t hash, Same same) const {
            std::size_t i = hash & mask_;
            while (slots_[i].node && !(slots_[i].hash == hash && same(slots_[i].node)))
                i = (i + 1) & mask_;
            return i;
        }
        Node* at(std::size_t i) const { return slots_[i].node; }
        const Slot& home(std::uint64_t hash) const { return slots_[hash & mask_]; }

        // `i` is the free slot find gave for `hash`.
        void insert(std::size_t i, std::uint64_t hash, Node* node) {
            slots_[i] = {hash, node};
            // Kept at most half full, so probes stay short.
            if (++count_ * 2 > slots_.size())
                grow();
        }

        void erase(std::size_t i) {
            for (std::size_t j = (i + 1) & mask_; slots_[j].node; j = (j + 1) & mask_)
                // A slot moves back into the gap unless its probe starts after the gap.
                if (((j - (slots_[j].hash & mask_)) & mask_) >= ((j - i) & mask_)) {
                    slots_[i] = slots_[j];
                    i = j;
                }
            slots_[i] = {};
            --count_;
        }

    private:
        void grow() {
            std::vector<Slot> old(slots_.size() * 2);
            old.swap(slots_);
            mask_ = slots_.size() - 1;
            for (const Slot& slot : old)
                if (slot.node) {
                    std::size_t i = slot.hash & mask_;
                    while (slots_[i].node)
                        i = (i + 1) & mask_;
                    slots_[i] = slot;
                }
        }

        std::vector<Slot> slots_ = std::vector<Slot>(16);
        std::size_t mask_ = 15;
        std::size_t count_ = 0;
    };

    // Threads of a parallel walk make texts at once: each part has its own lock, chosen by the hash's top
    // bits, which the slots within a part do not use.
    static constexpr int kPartBits = 4;
    struct alignas(64) Part {
        std::mutex mutex;
        Table table;
    };
    Part parts[1 << kPartBits];

    Part& part(std::uint64_t hash) { return parts[hash >> (64 - kPartBits)]; }
};

SharedText::Pool& SharedText::pool() {
    // Never destroyed: rows in static storage may drop their texts after the end of main.
    static Pool* pool = new Pool;
    return *pool;
}

// A node whose count fell to 0 belongs to the thread that dropped it, which takes it out of the pool; a
// text asked for meanwhile gets a new node. So a count is only ever raised on a node someone holds, and
// dropping takes the lock only for the last holder.
SharedText::Node* SharedText::intern(std::string_view text) {
    if (text.empty())
        return nullptr;
    const std::uint64_t hash = TextHash::of(text);
    Pool::Part& part = pool().part(hash);
    std::lock_guard lock(part.mutex);
    std::size_t i = part.table.find(hash, [&](const Node* n) { return n->text == text; });
    if (Node* node = part.table.at(i)) {
        std::size_t refs = node->refs.load(std::memory_order_relaxed);
        while (refs != 0)
            if (node->refs.compare_exchange_weak(refs, refs + 1, std::memory_order_relaxed))
                return node;
        part.table.erase(i); // on its way out: its dropper frees it
        i = part.table.find(hash, [](const Node*) { return false; });
    }
    auto* node = new Node{std::string(text), {1}};
    part.table.insert(i, hash, node);
    return node;
}

void SharedText::prefetch(std::string_view text, Stage stage) {
    if (text.empty())
        return;
    const std::uint64_t hash = TextHash::of(text);
    Pool::Part& part = pool().part(hash);
    std::lock_guard lock(part.mutex);
    const Pool::Table::Slot& home = part.table.home(hash);
    if (stage == Stage::Slot)
        __builtin_prefetch(&home);
    else if (home.node && home.hash == hash)
        __builtin_prefetch(home.node);
}

void SharedText::release(Node* node) {
    if (node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const std::uint64_t hash = TextHash::of(node->text);
    Pool::Part& part = pool().part(hash);
    {
        std::lock_guard lock(part.mutex);
        // Not found when a new node for the text took its place while this one was on its way out.
        const std::size_t i = part.table.find(hash, [&](const Node* n) { return n == node; });
        if (part.table.at(i))
            part.table.erase(i);
    }
    delete node;
}

const std::string& SharedText::emptyText() {
    static const std::string* empty = new std::string;
    return *empty;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) {
    return out << text.view();
}

} // namespace tunedeck
