#pragma once

#include "LibraryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tunedeck::test {

// A small library on disk: songs under music/, playlists under playlists/, and a Form1 over them.
struct EditingFixture : LibraryFixture {
    std::string songPath(const std::string& name, const std::string& category = "") const {
        return dir.str() + "/music" + category + "/" + name + ".mp3";
    }
    std::string playlistPath(const std::string& name) const {
        return dir.str() + "/playlists/" + name + ".m3u";
    }

    void makeSong(const std::string& name, const std::string& category = "") {
        std::filesystem::create_directories(dir.str() + "/music" + category);
        ASSERT_TRUE(sample::writeSilentMp3(songPath(name, category), 4000));
    }

    // Songs in songview, in the order given, each keyed by its lower-case path.
    void fillLibrary(const std::vector<std::string>& names, const std::string& category = "") {
        for (const std::string& name : names) {
            makeSong(name, category);
            int n = form.songview.count();
            ASSERT_NE(form.addItem(name + ".mp3", category, form.songview, RowOptions::library(), n, nullptr),
                      nullptr);
        }
    }

    // Writes a playlist of songs (made when missing) and shows it in songview2 as a chosen tree node would.
    void showPlaylist(const std::string& playlist, const std::vector<std::string>& names,
                      const std::string& category = "") {
        std::string text;
        for (const std::string& name : names) {
            if (!std::filesystem::exists(songPath(name, category)))
                makeSong(name, category);
            text += songPath(name, category) + "\r\n";
        }
        writeFile(playlistPath(playlist), text);
        const std::string path = playlistPath(playlist);
        TreeNode* node = form.playlistview.find(path);
        if (!node) {
            node = form.playlistview.add(nullptr, path, playlist, 0);
            node->tag = "custom";
        }
        form.playlistview.select(node);
        form.songview2.clear();
        form.songview2.setListTag(path);
        form.loadPlaylist(path);
        form.currentNode = node;
    }

    // Shows the songs of a folder in songview2 as a group node would.
    void showGroup(const std::vector<std::string>& names, const std::string& category) {
        form.songview2.clear();
        form.songview2.setListTag("group");
        for (const std::string& name : names) {
            if (!std::filesystem::exists(songPath(name, category)))
                makeSong(name, category);
            int n = form.songview2.count();
            form.addItem(name + ".mp3", category, form.songview2, RowOptions::playlist(), n, nullptr);
        }
    }

    // The names of a list's rows in display order.
    static std::vector<std::string> names(const ListView& list) {
        std::vector<std::string> out;
        for (const SongRow* row : list.rows())
            out.push_back(row->text);
        return out;
    }

    // Each row's key and order text, in display order, as "Key0 001".
    static std::vector<std::string> numbering(const ListView& list) {
        std::vector<std::string> out;
        for (const SongRow* row : list.rows())
            out.push_back(row->key() + " " + row->subItem(1));
        return out;
    }

    // The lines a playlist should hold for songs directly in the songs folder.
    std::string linesFor(const std::vector<std::string>& names, const std::string& category = "") const {
        std::string text;
        for (const std::string& name : names)
            text += songPath(name, category) + "\r\n";
        return text;
    }

    // Selects the rows at these 1-based positions, and nothing else.
    static void selectPositions(ListView& list, const std::vector<int>& positions) {
        list.clearSelection();
        for (int p : positions)
            list.setSelected(list.at(p - 1), true);
    }
};

} // namespace tunedeck::test
