/*
 * Turns files and lists into short strings that a test can compare in one assertion, and prepares
 * fixture copies in a temporary folder. profilesIn walks the root's children with one cursor and
 * hands that cursor to contentOf, which moves only the child position, so the outer walk can go on
 * from where it was.
 */
#include "profile_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cstdio>

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {

namespace {

// `(k=v,k2=v2)` for an element with child elements, `=text` for one without.
std::string contentOf(CXmlCursor& cursor) {
    std::string children;
    // The cursor is shared with the caller, so the child position is cleared to make the loop
    // start at the first child.
    cursor.ClearChildPosition();
    while (cursor.SeekChildElement(nullptr)) {
        if (!children.empty()) children += ',';
        children += cursor.ChildElementName() + "=" + cursor.ChildElementText();
    }
    if (!children.empty()) return "(" + children + ")";
    const CString text = cursor.ElementText();
    // An element with neither child elements nor text gives "()", not a bare "=".
    return text.empty() ? "()" : "=" + text;
}

}  // namespace

std::string fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

std::string copyFixture(const TempDir& folder, const std::string& name) {
    const std::string path = folder.file(name);
    writeFile(path, readFile(fixture(name)));
    return path;
}

std::string profilesIn(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str())) return "(not loaded)";
    if (!cursor.SeekElement(nullptr)) return "(no root)";
    std::string result = cursor.ElementName() + "{";
    if (cursor.DescendIntoChild()) {
        // DescendIntoChild already stands on the first child, so that child is written before the
        // next seek; seeking first would skip it. A root without children gives ROOT{}.
        do {
            if (result.back() != '{') result += ' ';
            result += cursor.ElementName() + contentOf(cursor);
        } while (cursor.SeekElement(nullptr));
    }
    return result + "}";
}

std::string joined(const CStringList& list) {
    std::string result;
    for (const CString& entry : list) {
        // An empty entry at the front gets no separator after it: the lists {"", "a"} and {"a"}
        // both give "a". Later empty entries do show, as in "a||b".
        if (!result.empty()) result += '|';
        result += entry;
    }
    return result;
}

std::string snapshot(const TempDir& folder, const std::string& path) {
    const std::string bytes = fileExists(path) ? readFile(path) : "(missing)";
    return bytes + "\n-- folder: " + listFolder(folder.path());
}

// ASSERT_EQ needs a function returning void, and on failure it leaves this function only; the
// calling test runs on.
void makeReadOnly(const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }

}  // namespace zevxmlul::test
