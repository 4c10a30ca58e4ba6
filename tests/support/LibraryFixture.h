#pragma once

#include "FakePlatform.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tunedeck::test {

// A main window over a songs directory and a playlist directory in a fresh temporary folder.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture() : form(platform) {
        form.settings.musicFilesDir = dir.file("music");
        form.settings.playlistDir = dir.file("playlists");
        std::filesystem::create_directories(form.settings.musicFilesDir);
        std::filesystem::create_directories(form.settings.playlistDir);
        form.initGenres();
    }

    // Makes a real MP3 file of `bytes` bytes in total (a tag's 128 included) under the songs directory.
    std::string song(const std::string& relative, std::size_t bytes = 4000,
                     const sample::Mp3Tag* tag = nullptr) {
        const std::string path = form.settings.musicFilesDir + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::size_t audio = tag ? (bytes >= 128 ? bytes - 128 : 0) : bytes;
        if (!sample::writeSilentMp3(path, audio, tag))
            throw std::runtime_error("cannot write " + path);
        return path;
    }

    static std::vector<std::string> texts(const ListView& list) {
        std::vector<std::string> out;
        for (const SongRow* row : list.rows())
            out.push_back(row->text);
        return out;
    }

    // Every sub-item of a row, in column order after the name.
    static std::vector<std::string> columns(const ListView& list, const SongRow& row) {
        std::vector<std::string> out;
        for (int c = 1; c < static_cast<int>(list.columns().size()); ++c)
            out.push_back(row.subItem(c));
        return out;
    }

    TempDir dir;
    FakePlatform platform;
    Form1 form;
};

} // namespace tunedeck::test
