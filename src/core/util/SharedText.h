#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tunedeck {

// A text that many rows hold alike (a folder's category path, an artist's or album's name): kept once and
// shared by every holder, freed with the last one. Equal texts are the same object, so comparing two is
// comparing two pointers. Made, copied and dropped on any thread.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string_view text) : node_(intern(text)) {}
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
    SharedText(const char* text) : SharedText(std::string_view(text)) {}
    SharedText(const SharedText& other) noexcept : node_(other.node_) {
        if (node_)
            node_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedText(SharedText&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    SharedText& operator=(SharedText other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~SharedText() {
        if (node_)
            release(node_);
    }

    const std::string& str() const { return node_ ? node_->text : emptyText(); }
    std::string_view view() const { return str(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return node_ == nullptr; }
    std::size_t size() const { return str().size(); }
    // The same for every holder of an equal text.
    const void* identity() const { return node_; }
    // Fetches the memory where the pool looks the text up into the cache ahead of making it, so that
    // making a run of texts one after another need not wait on memory for each in turn.
    // Asked first for the slot and then again, once its memory has come, for the text itself.
    enum class Stage { Slot, Text };
    static void prefetch(std::string_view text, Stage stage);

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.node_ == b.node_; }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
    friend std::string operator+(const SharedText& a, std::string_view b) {
        return std::string(a.view()) += b;
    }
    friend std::string operator+(std::string_view a, const SharedText& b) {
        return std::string(a) += b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

private:
    struct Node {
        std::string text;
        std::atomic<std::size_t> refs;
    };
    struct Pool;
    static Pool& pool();
    static Node* intern(std::string_view text);
    static void release(Node* node);
    static const std::string& emptyText();

    Node* node_ = nullptr;
};

} // namespace tunedeck
