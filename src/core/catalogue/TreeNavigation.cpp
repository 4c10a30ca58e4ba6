#include "Form1.h"
#include "catalogue/NodeKinds.h"

#include "platform/BusyPointer.h"

namespace tunedeck {

namespace {

void setArrangeByOrderVisible(Menu& menu, bool visible) {
    for (const char* name : {"itemsort", "itemsort2"})
        if (MenuItem* item = menu.find(name, 1))
            menu.setVisible(*item, visible);
}

} // namespace

void Form1::playlistview_Expand(TreeNode* node) {
    if (!node)
        return;
    if (node->hasChildren()) {
        if (currentNode && !currentNode->hasChildren())
            playlistview.setExpanded(currentNode, false);
        currentNode = node;
        playlistview.select(node);
        songview2.clear();
        songview2.setListTag("");
        updatePanel2(false);
        return;
    }

    // A node without children is marked Expanded while songview2 shows it.
    if (node->expanded())
        return;
    BusyPointer busy(platform);
    songview2.clear();
    songview2.setSorted(false);
    if (currentNode && !currentNode->hasChildren())
        playlistview.setExpanded(currentNode, false);
    playlistview.setExpanded(node, true);
    currentNode = node;

    if (node->tag == kPersonalTag) {
        // A copy: the load may delete the node, key and all.
        const std::string key = node->key(); // NOLINT(performance-unnecessary-copy-initialization)
        if (songview2.listTag() != key) {
            loadPlaylist(key);
            // A missing playlist may have been deleted meanwhile, node and all; Delete then opened the
            // node that took its place.
            if (playlistview.find(key) == nullptr)
                return;
            songview2.setListTag(key);
        }
    } else if (node->tag == kGroupTag) {
        songview2.setListTag(kGroupTag);
    } else {
        int counter = 0;
        scanFolder(node->tag, 0, songview2, ScanOptions{RowOptions::playlist(), false}, counter);
        songview2.setListTag(kGroupTag);
    }
    updatePanel2(true);
}

void Form1::playlistview_NodeClick(TreeNode* node) {
    playlistview_Expand(node);
}

void Form1::playlistview_GotFocus() {
    focusControl = Pane::playlistview;
}

void Form1::songview_GotFocus() {
    focusControl = Pane::songview;
    setArrangeByOrderVisible(menu, false);
}

void Form1::songview2_GotFocus() {
    focusControl = Pane::songview2;
    setArrangeByOrderVisible(menu, true);
}

void Form1::updatePanel1() {
    // While a find hides songs, the panel counts and times the songs shown.
    const std::string count = songview.filtered() ? std::to_string(songview.shownCount()) + " of " +
                                                        std::to_string(songview.count())
                                                  : std::to_string(songview.count());
    StatusBar1.setPanelText(1, count + " Song(s) (" + totalTime(songview, 3) + ")");
}

void Form1::updatePanel2(bool isPlaylist) {
    if (!isPlaylist) {
        StatusBar1.setPanelText(2, "");
        return;
    }
    // Named after the node whose songs are listed, which the keyboard may already have left.
    const TreeNode* shown = currentNode ? currentNode : playlistview.selectedItem();
    StatusBar1.setPanelText(2, std::to_string(songview2.count()) + " Song(s) in '" +
                                   (shown ? shown->text : std::string()) + "' (" + totalTime(songview2, 4) +
                                   ")");
}

} // namespace tunedeck
