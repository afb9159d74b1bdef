#include "profiles/profile_walk.h"

#include <algorithm>

namespace zevxmlul::profiles {

CString ProfileElementName(CString title) {
    std::replace(title.begin(), title.end(), ' ', '_');
    std::replace(title.begin(), title.end(), '/', '-');
    return title;
}

bool LoadProfileFile(CXmlCursor& cursor, const CString& xmlFilePath) {
    return cursor.ReadFromFile(xmlFilePath.c_str());
}

bool StandOnFirstProfile(CXmlCursor& cursor) {
    return cursor.SeekElement(nullptr) && cursor.DescendIntoChild();
}

bool ReturnToFirstProfile(CXmlCursor& cursor) {
    cursor.ClearPositions();
    return StandOnFirstProfile(cursor);
}

std::optional<CString> ReadInternalName(CXmlCursor& cursor) {
    if (!cursor.SeekChildElement(kInternalNameKey)) return std::nullopt;
    return cursor.ChildElementText();
}

bool MoveToNextProfile(CXmlCursor& cursor) { return cursor.SeekElement(nullptr); }

std::optional<CString> ReadKey(CXmlCursor& cursor, const CString& key) {
    cursor.ClearChildPosition();
    if (!cursor.SeekChildElement(key.c_str())) return std::nullopt;
    return cursor.ChildElementText();
}

WalkEnd FindProfile(CXmlCursor& cursor, const CString& internalName) {
    return WalkProfiles(cursor, [&](const CString& name) { return name == internalName; });
}

}  // namespace zevxmlul::profiles
