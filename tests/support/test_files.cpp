/*
 * Gives tests scratch folders that go away with their object, and reads, writes and lists files
 * whole. Both TempDir constructors go through makeIn, which sets m_path only once the folder
 * exists; file() builds on that path and the destructor removes it. Trouble making a folder,
 * reading or writing is recorded as a non-fatal test failure, so the calling test carries on.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace zevxmlul::test {

namespace {

std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    char suffix[24];
    // Seed 0x1a2b with counter 3 gives "00001a2b0003". The mask keeps the counter to four digits,
    // so suffixes repeat after 65536 calls in one process.
    std::snprintf(suffix, sizeof suffix, "%08x%04x", seed, counter.fetch_add(1) & 0xFFFFu);
    return suffix;
}

}  // namespace

TempDir::TempDir() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        ADD_FAILURE() << "no temporary folder: " << error.message();
        return;
    }
    makeIn(base);
}

TempDir::TempDir(const std::string& base) { makeIn(base); }

void TempDir::makeIn(const std::filesystem::path& base) {
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("zevxmlul-test-" + uniqueSuffix());
        // A folder that is already there gives false without an error, so a taken name leads to
        // another attempt, while a real error ends the loop.
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            m_path = candidate.string();
            return;
        }
        if (error) break;
    }
    ADD_FAILURE() << "cannot make a temporary folder under " << base.string() << ": "
                  << error.message();
}

TempDir::~TempDir() {
    // Empty when no folder was made, which leaves nothing to remove.
    if (m_path.empty()) return;
    std::error_code ignored;
    // Tests make files read-only; give write access back so removal works
    // for unprivileged users too.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    // symlink_status looks at the link itself, so a dangling link still counts as existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

bool isLockFileName(const std::string& name) {
    const std::string suffix = ".lock";
    // At least one character must stand between the dot and the suffix: ".a.lock" matches, ".lock"
    // does not.
    return name.size() > 1 + suffix.size() && name.front() == '.' &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string listFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path, ignored)) {
        const std::string name = entry.path().filename().string();
#ifdef _WIN32
        // Windows writers still leave their lock files.
        if (isLockFileName(name)) continue;
#endif
        names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting lets two listings be compared as strings.
    std::sort(names.begin(), names.end());
    std::ostringstream joined;
    for (const auto& name : names) joined << name << '\n';
    return joined.str();
}

}  // namespace zevxmlul::test
