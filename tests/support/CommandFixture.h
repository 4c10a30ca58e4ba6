#pragma once

#include "LibraryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace tunedeck::test {

// A real little library on disk (music/, playlists/, program/) behind a Form1 with the scripted desktop.
class CommandFixture : public LibraryFixture {
protected:
    std::string music = form.settings.musicFilesDir;
    std::string lists = form.settings.playlistDir;

    CommandFixture() {
        std::filesystem::create_directories(dir.file("program"));
        form.tempPlaylistPath = dir.file("program/temp.m3u");
    }

    // A song file under music/, e.g. "Jazz/Quartet/Blue.mp3"; returns its full path.
    std::string song(const std::string& relative) { return LibraryFixture::song(relative, 4180); }

    // A playlist file naming songs under music/ by their relative paths; returns its full path.
    std::string playlist(const std::string& name, std::initializer_list<std::string> songs) {
        std::string text;
        for (const std::string& s : songs)
            text += music + "/" + s + "\r\n";
        const std::string path = lists + "/" + name + ".m3u";
        writeFile(path, text);
        return path;
    }

    // The fixed nodes, the scan and the playlist nodes, as at start-up.
    void build() { form.buildTree(); }

    TreeNode* node(const std::string& key) { return form.playlistview.find(key); }
    TreeNode* playlistNode(const std::string& name) { return node(lists + "/" + name + ".m3u"); }
    // A folder node by its category path ("/Jazz").
    TreeNode* folderNode(const std::string& tag) {
        for (const char* level : {"Level1", "Level2", "Level3"})
            for (const auto& child : node(level)->children())
                if (child->tag == tag)
                    return child.get();
        return nullptr;
    }

    // A click on a node, with the focus on the tree.
    void click(TreeNode* n) {
        focus(Pane::playlistview);
        form.playlistview.select(n);
        form.playlistview_NodeClick(n);
    }

    void focus(Pane pane) {
        switch (pane) {
        case Pane::songview:
            form.songview_GotFocus();
            break;
        case Pane::songview2:
            form.songview2_GotFocus();
            break;
        case Pane::playlistview:
            form.playlistview_GotFocus();
            break;
        case Pane::None:
            break;
        }
    }

    static SongRow* row(const ListView& list, const std::string& name) {
        for (SongRow* r : list.rows())
            if (r->text == name)
                return r;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    static void select(ListView& list, std::initializer_list<std::string> names) {
        list.clearSelection();
        for (const std::string& name : names)
            list.setSelected(row(list, name), true);
    }

    static std::vector<std::string> names(const ListView& list) {
        std::vector<std::string> out;
        for (const SongRow* r : list.rows())
            out.push_back(r->text);
        return out;
    }

    // The lines of a playlist file, without their CR LF.
    static std::vector<std::string> lines(const std::string& path) {
        const std::string text = readFile(path);
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }

    std::vector<std::string> paths(std::initializer_list<std::string> songs) const {
        std::vector<std::string> out;
        for (const std::string& s : songs)
            out.push_back(music + "/" + s);
        return out;
    }

    static bool exists(const std::string& path) {
        return std::filesystem::exists(std::filesystem::symlink_status(path));
    }
};

} // namespace tunedeck::test
