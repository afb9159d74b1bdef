/*
 * Turns what a library call did and what it left on disk into strings and numbers a test can
 * compare. The device count is derived from the id string, and the stray-file count from the name
 * check run on each folder entry.
 */
#include "reliability_support.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {

std::string outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const _com_error& error) {
        return raisedText(error.Error());
    } catch (const std::exception& error) {
        return std::string("threw: ") + error.what();
    }
}

std::string fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

bool loads(const std::string& path) {
    CXmlCursor cursor;
    return cursor.ReadFromFile(path.c_str());
}

std::string deviceIds(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str()) || !cursor.SeekElement("DEVICES")) return "";
    std::string ids;
    if (!cursor.DescendIntoChild()) return ids;
    do {
        // In a do-while, continue still runs the SeekElement condition, so a skipped element moves
        // the walk on.
        if (cursor.ElementName() != "DEVICE") continue;
        cursor.SeekChildElement("DEVICEID");
        ids += cursor.ChildElementText() + " ";
    } while (cursor.SeekElement(nullptr));
    return ids;
}

// Counts the space deviceIds puts after each id, so "D2 D3 " gives 2. An id containing a space
// counts twice or more, and an unloadable file gives 0, like an empty list.
int deviceCount(const std::string& path) {
    const std::string ids = deviceIds(path);
    int count = 0;
    for (char c : ids) count += c == ' ';
    return count;
}

bool isTemporaryFileName(const std::string& name) {
    const auto endsWith = [&](const char* tail) {
        const std::size_t length = std::char_traits<char>::length(tail);
        return name.size() > length && name.compare(name.size() - length, length, tail) == 0;
    };
#ifdef _WIN32
    // Windows writers still leave their lock files.
    const bool lockFile = false;
#else
    const bool lockFile = endsWith(".lock");
#endif
    return !name.empty() && name[0] == '.' &&
           (name.find(".tmp-") != std::string::npos || endsWith(".tmp") || lockFile ||
            endsWith(".journal"));
}

int strayTemporaryFiles(const std::string& folder) {
    int count = 0;
    // With an error code, a folder that cannot be opened gives 0 instead of throwing.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        count += isTemporaryFileName(entry.path().filename().string()) ? 1 : 0;
    return count;
}

}  // namespace zevxmlul::test
