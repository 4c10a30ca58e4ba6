#pragma once

#include "models/Signal.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tunedeck {

class TreeView;

// A node of the group tree. The key is unique among non-empty keys; images index the tree's picture set.
class TreeNode {
public:
    std::string text;
    std::string tag;
    int image = 0;
    int expandedImage = 0;

    const std::string& key() const { return key_; }
    TreeNode* parent() const { return parent_; }
    const std::vector<std::unique_ptr<TreeNode>>& children() const { return children_; }
    bool hasChildren() const { return !children_.empty(); }
    bool expanded() const { return expanded_; }
    // 0-based place among its parent's children (or among the top-level nodes).
    int row() const { return row_; }

private:
    friend class TreeView;
    std::string key_;
    TreeNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children_;
    bool expanded_ = false;
    int row_ = 0;
};

class TreeObserver {
public:
    virtual ~TreeObserver() = default;
    // `parent` is null for the top level; `row` is the child's place in it.
    virtual void beginInsert(TreeNode* /*parent*/, int /*row*/) {}
    virtual void endInsert() {}
    virtual void beginRemove(TreeNode* /*parent*/, int /*row*/) {}
    virtual void endRemove() {}
    virtual void beginReset() {}
    virtual void endReset() {}
    // Around a run of many adds (a walk of the songs folder): a view may take the new nodes in bunches.
    virtual void beginBatch() {}
    virtual void endBatch() {}
    virtual void nodeChanged(TreeNode* /*node*/) {}
    virtual void expandedChanged(TreeNode* /*node*/) {}
    virtual void selectionChanged() {}
    // The front end scrolls the node into view.
    virtual void ensureVisible(TreeNode* /*node*/) {}
};

class TreeView {
public:
    TreeView() = default;
    TreeView(const TreeView&) = delete;
    TreeView& operator=(const TreeView&) = delete;

    // Adds a node as the last child of `parent` (null: the top level). Throws DuplicateKeyError for a taken
    // non-empty key.
    TreeNode* add(TreeNode* parent, std::string key, std::string text, int image, int expandedImage = 0);
    // Adds a node as the child of `parent` at `row` (from 0 to its number of children).
    TreeNode* insert(TreeNode* parent, int row, std::string key, std::string text, int image,
                     int expandedImage = 0);
    TreeNode* find(std::string_view key) const;
    // Removes the node and its children. When the selected node goes, the selection moves to the next
    // sibling, else the previous sibling, else the parent.
    void remove(TreeNode* node);
    void clear();

    void setKey(TreeNode* node, std::string key);
    void nodeChanged(TreeNode* node);
    void setExpanded(TreeNode* node, bool expanded);

    TreeNode* selectedItem() const { return selected_; }
    void select(TreeNode* node);
    void ensureVisible(TreeNode* node);

    const std::vector<std::unique_ptr<TreeNode>>& topLevel() const { return roots_; }
    int count() const { return static_cast<int>(index_.size() + unkeyed_); }

    // The observer hears every change until the returned connection goes.
    Connection addObserver(TreeObserver* observer);

    // For its life the tree's observers know that many nodes are coming (see TreeObserver::beginBatch).
    class Batch {
    public:
        explicit Batch(TreeView& tree);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TreeView& tree_;
    };

private:
    template <class F> void notify(F f) const;
    std::vector<std::unique_ptr<TreeNode>>& siblingsOf(TreeNode* node);
    void forget(TreeNode* node);
    bool contains(const TreeNode* ancestor, const TreeNode* node) const;

    std::vector<std::unique_ptr<TreeNode>> roots_;
    std::unordered_map<std::string_view, TreeNode*> index_;
    ListenerList<TreeObserver*> observers_;
    TreeNode* selected_ = nullptr;
    std::size_t unkeyed_ = 0;
    int batches_ = 0;
};

} // namespace tunedeck
