#include "directory_support.h"

#include <cstdio>
#include <vector>

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {

namespace {

const char* const kAttributes[] = {"deviceType", "deviceStatus", "NUMBER"};

// The element at the main position and everything below it. Comes back with
// the main position where it started.
std::string DumpElement(CXmlCursor& cursor) {
    std::string out = cursor.ElementName();
    std::string attributes;
    for (const char* name : kAttributes) {
        const CString value = cursor.ElementAttribute(name);
        if (value.empty()) continue;
        attributes += (attributes.empty() ? "" : ",") + std::string(name) + "=" + value;
    }
    if (!attributes.empty()) out += "{" + attributes + "}";

    std::vector<std::string> children;
    cursor.ClearChildPosition();
    while (cursor.SeekChildElement(nullptr)) {
        cursor.DescendIntoChild();
        children.push_back(DumpElement(cursor));
        // Leaves the child position on the element just walked, so the next
        // search continues after it.
        cursor.AscendToParent();
    }
    if (children.empty()) {
        const CString text = cursor.ElementText();
        if (!text.empty()) out += "[" + text + "]";
        return out;
    }
    out += "(";
    for (std::size_t i = 0; i < children.size(); ++i) out += (i ? "," : "") + children[i];
    return out + ")";
}

}  // namespace

std::string TreeOfFile(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str())) return "not loaded";
    if (!cursor.SeekElement(nullptr)) return "no element";
    return DumpElement(cursor);
}

std::string DeviceChildren(const std::string& path, int index) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str())) return "not loaded";
    if (!cursor.SeekElement("DEVICES")) return "no DEVICES";
    for (int i = 0; i <= index; ++i) {
        if (!cursor.SeekChildElement("DEVICE")) return "no such DEVICE";
    }
    cursor.DescendIntoChild();
    std::string names;
    while (cursor.SeekChildElement(nullptr)) {
        names += (names.empty() ? "" : " ") + cursor.ChildElementName();
    }
    return names;
}

std::string Serialised(const std::string& xml) {
    CXmlCursor cursor;
    if (!cursor.ReadFromText(xml.c_str())) return "not loaded";
    return cursor.DocumentText();
}

std::string FixtureText(const std::string& name) {
    return readFile(std::string(ZEVXMLUL_FIXTURES) + "/" + name);
}

std::string DirectoryTest::UseFixture(const std::string& name) {
    const std::string bytes = FixtureText(name);
    // Only a fixture that differs from its rewrite tells "written back" from
    // "not written".
    EXPECT_NE(bytes, Serialised(bytes)) << name;
    writeFile(m_path, bytes);
    return bytes;
}

}  // namespace zevxmlul::test
