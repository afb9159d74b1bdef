#pragma once

// One row of a bad-input table: the file an export finds, the call, what it
// gives, and what the file holds afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "reliability_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {

enum class FileAfter {
    Unchanged,  // byte for byte; a missing file stays missing
    Rewritten,  // changed, and loads
};

struct BadInputRow {
    const char* name;                 // the row's test name
    std::optional<std::string> file;  // the file's bytes before the call; none: no file
    std::function<std::string(const std::string& path)> call;
    std::string expected;  // outcome(): "1", "false", "raised 0x80070057", ...
    FileAfter after;
    // Further checks of the file or of what the call handed back.
    std::function<void(const std::string& path)> check = nullptr;
};

inline void PrintTo(const BadInputRow& row, std::ostream* out) { *out << row.name; }

inline std::string rowName(const ::testing::TestParamInfo<BadInputRow>& info) {
    return info.param.name;
}

// Runs one row in a fresh folder and checks everything it states.
inline void runRow(const BadInputRow& row) {
    TempDir folder;
    const std::string path = folder.file("file.xml");
    if (row.file) writeFile(path, *row.file);
    const std::string listedBefore = listFolder(folder.path());

    EXPECT_EQ(outcome([&] { return row.call(path); }), row.expected);

    switch (row.after) {
    case FileAfter::Unchanged:
        if (row.file) {
            EXPECT_EQ(readFile(path), *row.file);
        } else {
            EXPECT_FALSE(fileExists(path));
        }
        EXPECT_EQ(listFolder(folder.path()), listedBefore);
        break;
    case FileAfter::Rewritten:
        EXPECT_TRUE(loads(path)) << readFile(path).substr(0, 300);
        if (row.file) {
            EXPECT_NE(readFile(path), *row.file);
        }
        EXPECT_EQ(strayTemporaryFiles(folder.path()), 0);
        break;
    }
    if (row.check) row.check(path);
}

// Documents and strings shared by the tables.
namespace bad {

inline std::string notUtf8() { return "caf\xe9"; }
inline std::string truncatedUtf8() { return "ab\xc3"; }
inline std::string controlCharacter() {
    return "a\x01"
           "b";
}
inline std::string nonCharacter() { return "\xef\xbf\xbe"; }  // U+FFFE
inline std::string megabyte() { return std::string(1 << 20, 'v'); }

inline std::string nested(int levels, const std::string& outer = "r") {
    std::string xml = "<" + outer + ">";
    for (int i = 0; i < levels; ++i) xml += "<n>";
    for (int i = 0; i < levels; ++i) xml += "</n>";
    return xml + "</" + outer + ">";
}

// A billion laughs: ten levels of ten references each.
inline std::string entityBomb(const std::string& root) {
    std::string xml = "<!DOCTYPE " + root + " [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        xml += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) xml += "&l" + std::to_string(level - 1) + ";";
        xml += "\">";
    }
    return xml + "]><" + root + ">&l10;</" + root + ">";
}

// An external entity naming a file that holds a marker.
inline std::string externalEntity(const std::string& root, const std::string& target) {
    return "<!DOCTYPE " + root + " [<!ENTITY x SYSTEM \"file://" + target + "\">]><" + root +
           ">&x;</" + root + ">";
}

inline std::string utf16le(const std::string& ascii) {
    std::string bytes = "\xff\xfe";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

inline std::string withBom(const std::string& xml) { return "\xef\xbb\xbf" + xml; }

}  // namespace bad

}  // namespace zevxmlul::test
