/*
 * Keeps an ordered tree of owned nodes in step with a key index, stored row numbers, one selection
 * and the observers. Adding, removing and clearing run between a begin and an end notice, so
 * observers meet the old tree at the first and the finished one at the second. Nodes with an empty
 * key are only counted, not indexed; that count plus the index size gives the number of nodes.
 */
#include "models/TreeView.h"

#include "models/DuplicateKeyError.h"

#include <algorithm>

namespace tunedeck {

template <class F> void TreeView::notify(F f) const {
    observers_.forEach([&](TreeObserver* o) { f(*o); });
}

TreeNode* TreeView::add(TreeNode* parent, std::string key, std::string text, int image, int expandedImage) {
    const auto& siblings = parent ? parent->children_ : roots_;
    return insert(parent, static_cast<int>(siblings.size()), std::move(key), std::move(text), image,
                  expandedImage);
}

TreeNode* TreeView::insert(TreeNode* parent, int row, std::string key, std::string text, int image,
                           int expandedImage) {
    // Checked before anything is touched, so a refused key leaves the tree as it was and no begin
    // notice goes out without its end.
    if (!key.empty() && index_.count(key) != 0)
        throw DuplicateKeyError();
    auto owned = std::make_unique<TreeNode>();
    TreeNode* node = owned.get();
    node->key_ = std::move(key);
    node->text = std::move(text);
    node->image = image;
    node->expandedImage = expandedImage;
    node->parent_ = parent;
    auto& siblings = parent ? parent->children_ : roots_;
    // Clamped before the notice, so observers hear the place really used: row 9 among 3 siblings
    // becomes 3, an append.
    node->row_ = std::clamp(row, 0, static_cast<int>(siblings.size()));
    notify([&](TreeObserver& o) { o.beginInsert(parent, node->row_); });
    siblings.insert(siblings.begin() + node->row_, std::move(owned));
    // Siblings after the new node moved down by one, so their stored rows are renumbered.
    for (auto i = static_cast<std::size_t>(node->row_) + 1; i < siblings.size(); ++i)
        siblings[i]->row_ = static_cast<int>(i);
    // The index key is a view of the node's own string, so it is made from key_ and not from the
    // argument.
    if (node->key_.empty())
        ++unkeyed_;
    else
        index_.emplace(node->key_, node);
    notify([](TreeObserver& o) { o.endInsert(); });
    return node;
}

TreeNode* TreeView::find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

std::vector<std::unique_ptr<TreeNode>>& TreeView::siblingsOf(TreeNode* node) {
    return node->parent_ ? node->parent_->children_ : roots_;
}

// Takes a whole subtree out of the index and the unkeyed count; it must run while the nodes and
// their key strings still live.
void TreeView::forget(TreeNode* node) {
    for (auto& child : node->children_)
        forget(child.get());
    if (node->key_.empty())
        --unkeyed_;
    else
        index_.erase(node->key_);
}

// A node counts as containing itself, and a null node is contained in nothing.
bool TreeView::contains(const TreeNode* ancestor, const TreeNode* node) const {
    for (; node; node = node->parent_)
        if (node == ancestor)
            return true;
    return false;
}

void TreeView::remove(TreeNode* node) {
    auto& siblings = siblingsOf(node);
    const int row = node->row_;
    TreeNode* nextSelected = selected_;
    // The successor is picked while the siblings are still in place. With three siblings, removing
    // row 1 picks row 2, and removing row 2 picks row 1.
    if (selected_ && contains(node, selected_)) {
        if (row + 1 < static_cast<int>(siblings.size()))
            nextSelected = siblings[static_cast<std::size_t>(row + 1)].get();
        else if (row > 0)
            nextSelected = siblings[static_cast<std::size_t>(row - 1)].get();
        else
            nextSelected = node->parent_;
    }
    notify([&](TreeObserver& o) { o.beginRemove(node->parent_, row); });
    forget(node);
    // Cleared before the erase, which destroys the subtree and would leave selected_ dangling.
    if (contains(node, selected_))
        selected_ = nullptr;
    siblings.erase(siblings.begin() + row);
    for (int i = row; i < static_cast<int>(siblings.size()); ++i)
        siblings[static_cast<std::size_t>(i)]->row_ = i;
    notify([](TreeObserver& o) { o.endRemove(); });
    // Waits for endRemove, so observers hear of the new selection in a finished tree.
    if (nextSelected != selected_)
        select(nextSelected);
}

void TreeView::clear() {
    notify([](TreeObserver& o) { o.beginReset(); });
    roots_.clear();
    index_.clear();
    unkeyed_ = 0;
    selected_ = nullptr;
    notify([](TreeObserver& o) { o.endReset(); });
}

void TreeView::setKey(TreeNode* node, std::string key) {
    if (key == node->key_)
        return;
    if (!key.empty() && index_.count(key) != 0)
        throw DuplicateKeyError();
    // The old entry goes before key_ is overwritten, since the index views that very string.
    if (node->key_.empty())
        --unkeyed_;
    else
        index_.erase(node->key_);
    node->key_ = std::move(key);
    if (node->key_.empty())
        ++unkeyed_;
    else
        index_.emplace(node->key_, node);
}

void TreeView::nodeChanged(TreeNode* node) {
    notify([&](TreeObserver& o) { o.nodeChanged(node); });
}

void TreeView::setExpanded(TreeNode* node, bool expanded) {
    if (node->expanded_ == expanded)
        return;
    node->expanded_ = expanded;
    notify([&](TreeObserver& o) { o.expandedChanged(node); });
}

void TreeView::select(TreeNode* node) {
    if (selected_ == node)
        return;
    selected_ = node;
    notify([](TreeObserver& o) { o.selectionChanged(); });
}

void TreeView::ensureVisible(TreeNode* node) {
    notify([&](TreeObserver& o) { o.ensureVisible(node); });
}

Connection TreeView::addObserver(TreeObserver* observer) {
    return observers_.add(observer);
}

TreeView::Batch::Batch(TreeView& tree) : tree_(tree) {
    // Batches may nest: only the outermost one sends beginBatch and, when it ends, endBatch.
    if (tree_.batches_++ == 0)
        tree_.notify([](TreeObserver& o) { o.beginBatch(); });
}

TreeView::Batch::~Batch() {
    if (--tree_.batches_ == 0)
        tree_.notify([](TreeObserver& o) { o.endBatch(); });
}

} // namespace tunedeck
