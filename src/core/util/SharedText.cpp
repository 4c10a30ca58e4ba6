#include "util/SharedText.h"

#include <mutex>
#include <ostream>
#include <unordered_map>

namespace tunedeck {

struct SharedText::Pool {
    std::mutex mutex;
    std::unordered_map<std::string_view, Node*> nodes; // keys view the nodes' own texts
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
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (auto it = p.nodes.find(text); it != p.nodes.end()) {
        Node* node = it->second;
        std::size_t refs = node->refs.load(std::memory_order_relaxed);
        while (refs != 0)
            if (node->refs.compare_exchange_weak(refs, refs + 1, std::memory_order_relaxed))
                return node;
        p.nodes.erase(it); // on its way out: its dropper frees it
    }
    auto* node = new Node{std::string(text), {1}};
    p.nodes.emplace(node->text, node);
    return node;
}

void SharedText::release(Node* node) {
    if (node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (auto it = p.nodes.find(node->text); it != p.nodes.end() && it->second == node)
            p.nodes.erase(it);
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
