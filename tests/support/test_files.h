#pragma once

#include <filesystem>
#include <string>

namespace zevxmlul::test {

// A fresh folder under $TMPDIR for one test, removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    // The folder is made in base instead.
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    void makeIn(const std::filesystem::path& base);

    std::string m_path;
};

// Whole-file helpers; readFile fails the test when the file cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// Whether a folder entry is a writer's lock file (".NAME.lock"), which
// writers on Windows make once and leave in place.
bool isLockFileName(const std::string& name);
// Names of the entries of a folder, sorted ("." and "..", and on Windows
// lock files, left out).
std::string listFolder(const std::string& path);

}  // namespace zevxmlul::test
