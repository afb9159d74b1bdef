/*
 * Walks the profiles of one loaded document with a cursor whose main position marks the current
 * profile and whose child position marks an element inside it. A caller loads the file, stands on
 * the first profile, then reads and moves on, or calls FindProfile for one InternalName. These
 * steps return false, nothing or a WalkEnd on failure; the caller then turns that into its own
 * result through the functions at the end, which also record the reason.
 */
#include "profiles/profile_walk.h"

#include <algorithm>

#include "cursor/cursor_calls.h"
#include "frame/last_error.h"

namespace zevxmlul::profiles {

// Different titles can give the same name: "Mail Room" and "Mail_Room" both become "Mail_Room".
CString ProfileElementName(CString title) {
    std::replace(title.begin(), title.end(), ' ', '_');
    std::replace(title.begin(), title.end(), '/', '-');
    return title;
}

bool LoadProfileFile(CXmlCursor& cursor, const CString& xmlFilePath) {
    return CursorCalls::LoadThroughCache(cursor, xmlFilePath);
}

bool StandOnFirstProfile(CXmlCursor& cursor) {
    // A null name matches any element, so the root's name is not checked here.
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
    // Lets a key be found wherever it stands; otherwise the search would go on from the child an
    // earlier read left current, such as the InternalName element after FindProfile.
    cursor.ClearChildPosition();
    if (!cursor.SeekChildElement(key.c_str())) return std::nullopt;
    return cursor.ChildElementText();
}

WalkEnd FindProfile(CXmlCursor& cursor, const CString& internalName) {
    switch (CursorCalls::SeekByKey(cursor, nullptr, kInternalNameKey, internalName, true)) {
    case CursorCalls::Seek::Found: return WalkEnd::AtMatch;
    case CursorCalls::Seek::StoppedAtMissingKey: return WalkEnd::NoInternalName;
    case CursorCalls::Seek::NotFound: break;
    }
    return WalkEnd::AfterLast;
}

int NoProfile(int result, const CString& file) {
    return frame::RecordOutcome(result, ErrorKind::Empty, file,
                                "the document has no root element or no profile");
}

int ProfileWithoutInternalName(int result, CXmlCursor& cursor, const CString& file) {
    return frame::RecordOutcome(result, ErrorKind::WrongDocument, file,
                                "the profile <" + cursor.ElementName() +
                                    "> has no InternalName, which stops the walk there");
}

int NoSuchProfile(int result, const CString& file, const CString& internalName) {
    return frame::RecordOutcome(result, ErrorKind::NotFound, file,
                                "no profile has the InternalName \"" + internalName + "\"");
}

int WalkEndedWithout(int result, WalkEnd end, CXmlCursor& cursor, const CString& file,
                     const CString& internalName) {
    return end == WalkEnd::NoInternalName ? ProfileWithoutInternalName(result, cursor, file)
                                          : NoSuchProfile(result, file, internalName);
}

}  // namespace zevxmlul::profiles
