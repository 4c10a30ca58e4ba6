#pragma once

#include <filesystem>
#include <string>

namespace tunedeck::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Path of a file inside, as text.
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }

private:
    std::filesystem::path path_;
};

// Whole contents of a file as bytes ("" when it cannot be read).
std::string readFile(const std::string& path);
// Writes bytes to a file, making its folders; throws on failure.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace tunedeck::test
