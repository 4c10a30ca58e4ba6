#include "models/TreeView.h"
#include "models/DuplicateKeyError.h"

#include <gtest/gtest.h>

using namespace tunedeck;

// Removing the selected node selects the next sibling, else the previous one, else the parent.
TEST(TreeView, SelectionMovesOnRemoval) {
    TreeView tree;
    TreeNode* root = tree.add(nullptr, "custom", "Personal Playlists", 2, 3);
    TreeNode* a = tree.add(root, "/p/a.m3u", "a", 5);
    TreeNode* b = tree.add(root, "/p/b.m3u", "b", 5);
    TreeNode* c = tree.add(root, "/p/c.m3u", "c", 5);
    tree.select(b);
    tree.remove(b);
    EXPECT_EQ(tree.selectedItem(), c);
    EXPECT_EQ(c->row(), 1);
    tree.remove(c);
    EXPECT_EQ(tree.selectedItem(), a);
    tree.remove(a);
    EXPECT_EQ(tree.selectedItem(), root);
    EXPECT_EQ(tree.find("/p/a.m3u"), nullptr);
}

// Non-empty keys are unique; empty keys may repeat.
TEST(TreeView, KeysAreUniqueWhenNotEmpty) {
    TreeView tree;
    TreeNode* level = tree.add(nullptr, "Level3", "Albums", 4, 3);
    tree.add(level, "", "Live", 5);
    tree.add(level, "", "Live", 5);
    EXPECT_EQ(level->children().size(), 2u);
    EXPECT_THROW(tree.add(nullptr, "Level3", "again", 4), DuplicateKeyError);
    tree.setKey(level, "Other");
    EXPECT_EQ(tree.find("Other"), level);
    EXPECT_EQ(tree.find("Level3"), nullptr);
}

// A node inserted among its siblings takes that place, the ones after it move down by one, and its key is
// found; a place past the end puts it last.
TEST(TreeView, InsertPlacesANodeAmongItsSiblings) {
    TreeView tree;
    TreeNode* level = tree.add(nullptr, "Level1", "Categories", 4, 3);
    TreeNode* a = tree.add(level, "", "A", 5);
    TreeNode* c = tree.add(level, "", "C", 5);
    TreeNode* b = tree.insert(level, 1, "", "B", 5);
    TreeNode* d = tree.insert(level, 9, "key-d", "D", 5);
    ASSERT_EQ(level->children().size(), 4u);
    const std::vector<TreeNode*> order{a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(level->children()[static_cast<std::size_t>(i)].get(), order[static_cast<std::size_t>(i)]);
        EXPECT_EQ(order[static_cast<std::size_t>(i)]->row(), i);
    }
    EXPECT_EQ(tree.find("key-d"), d);
    EXPECT_EQ(b->parent(), level);
    EXPECT_THROW(tree.insert(level, 0, "key-d", "again", 5), DuplicateKeyError);
}
