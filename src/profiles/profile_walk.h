#pragma once

// The steps every SJP_ operation is made of: load a destination profile file,
// stand on its first profile, read a profile's InternalName, move on to the
// next profile, read one key of a profile; and the rule that turns a profile
// title into an element name.

#include <optional>

#include "zevxmlul/profiles.h"
#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::profiles {

inline constexpr char kRootName[] = "MASTER.DESTINATION.XML.FILE";
inline constexpr char kInternalNameKey[] = "InternalName";

// Every space becomes '_' and every '/' becomes '-'; nothing else changes.
CString ProfileElementName(CString title);

// Loads the file through the document cache (a load that meets a writer
// midway through an in-place write waits for its lock once, see
// CursorCalls::LoadThroughCache); false when it is missing or not
// well-formed.
bool LoadProfileFile(CXmlCursor& cursor, const CString& xmlFilePath);

// Main position on the first profile: the first child element of the
// document's first top-level element.
bool StandOnFirstProfile(CXmlCursor& cursor);

// Main position on the first profile from wherever the positions are: both
// are cleared first.
bool ReturnToFirstProfile(CXmlCursor& cursor);

// The text of the current profile's first InternalName element, or nothing
// when it has none. Leaves the child position on that element.
std::optional<CString> ReadInternalName(CXmlCursor& cursor);

// Main position on the next profile; false after the last one.
bool MoveToNextProfile(CXmlCursor& cursor);

// The text of the current profile's first child element named key (any name
// when key is empty), or nothing when there is none.
std::optional<CString> ReadKey(CXmlCursor& cursor, const CString& key);

// How a walk over the profiles ended.
enum class WalkEnd {
    AtMatch,         // the visitor accepted the profile at the main position
    AfterLast,       // every profile was visited
    NoInternalName,  // a profile without InternalName stopped the walk
};

// Visits the profiles from the one at the main position on, in document
// order, passing each InternalName text to visit until it returns true.
template <class Visit>
WalkEnd WalkProfiles(CXmlCursor& cursor, Visit&& visit) {
    for (;;) {
        const std::optional<CString> internalName = ReadInternalName(cursor);
        if (!internalName) return WalkEnd::NoInternalName;
        if (visit(*internalName)) return WalkEnd::AtMatch;
        if (!MoveToNextProfile(cursor)) return WalkEnd::AfterLast;
    }
}

// Record why a call found no profile to work on, and return the call's
// result for it (file: the caller's path, empty for a handle):
// - the document has no root element or no profile (kind empty);
// - the walk met a profile without InternalName, the one at the main
//   position (wrong-document);
// - no profile has internalName (not-found).
int NoProfile(int result, const CString& file);
int ProfileWithoutInternalName(int result, CXmlCursor& cursor, const CString& file);
int NoSuchProfile(int result, const CString& file, const CString& internalName);
// The result for a walk that ended without a match, recorded as above.
int WalkEndedWithout(int result, WalkEnd end, CXmlCursor& cursor, const CString& file,
                     const CString& internalName);
// The same for calls that return false.
inline bool NoProfile(bool, const CString& file) { return NoProfile(0, file) != 0; }
inline bool ProfileWithoutInternalName(bool, CXmlCursor& cursor, const CString& file) {
    return ProfileWithoutInternalName(0, cursor, file) != 0;
}
inline bool WalkEndedWithout(bool, WalkEnd end, CXmlCursor& cursor, const CString& file,
                             const CString& internalName) {
    return WalkEndedWithout(0, end, cursor, file, internalName) != 0;
}

// Finds the first profile whose InternalName text is internalName, as a
// walk from the first profile would: the main position must be on a profile,
// and the search covers all of them from the first. Ends as WalkProfiles
// does; at a match the child position is on the InternalName element. An
// index kept with the document until its next edit answers repeated
// searches without walking again.
WalkEnd FindProfile(CXmlCursor& cursor, const CString& internalName);

}  // namespace zevxmlul::profiles
