#include "profiles/profile_walk.h"

#include <algorithm>

namespace zevxmlul::profiles {

CString ProfileElementName(CString title) {
    std::replace(title.begin(), title.end(), ' ', '_');
    std::replace(title.begin(), title.end(), '/', '-');
    return title;
}

bool Open(CXmlCursor& cursor, const CString& xmlFilePath) { return cursor.ReadFromFile(xmlFilePath.c_str()); }

bool Start(CXmlCursor& cursor) { return cursor.SeekElement(nullptr) && cursor.DescendIntoChild(); }

bool StartOver(CXmlCursor& cursor) {
    cursor.ClearPositions();
    return Start(cursor);
}

std::optional<CString> Identify(CXmlCursor& cursor) {
    if (!cursor.SeekChildElement(kInternalNameKey)) return std::nullopt;
    return cursor.ChildElementText();
}

bool Advance(CXmlCursor& cursor) { return cursor.SeekElement(nullptr); }

std::optional<CString> ReadKey(CXmlCursor& cursor, const CString& key) {
    cursor.ClearChildPosition();
    if (!cursor.SeekChildElement(key.c_str())) return std::nullopt;
    return cursor.ChildElementText();
}

WalkEnd FindProfile(CXmlCursor& cursor, const CString& internalName) {
    return WalkProfiles(cursor, [&](const CString& name) { return name == internalName; });
}

}  // namespace zevxmlul::profiles
