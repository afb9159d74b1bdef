// Reading a destination profile file: listing profiles by InternalName,
// reading values, stepping from one profile to the next. Each file-form call
// loads the file anew; the handle form works on a document loaded once.

#include <memory>
#include <new>
#include <optional>

#include "frame/last_error.h"
#include "frame/string_arguments.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

using namespace profiles;

namespace {

// From the first profile on: appends every InternalName text.
int AppendAllInternalNames(CXmlCursor& cursor, CStringList& destinations) {
    if (!StandOnFirstProfile(cursor)) return SJP_RESULT_FAILED;
    const WalkEnd end = WalkProfiles(cursor, [&](const CString& internalName) {
        destinations.push_back(internalName);
        return false;
    });
    return end == WalkEnd::AfterLast ? SJP_RESULT_SUCCESS : SJP_RESULT_FAILED;
}

// From the first profile on. valueOut: the key's text when found, a single
// space when the profile lacks the key, empty when no profile has
// internalName, unchanged when the walk could not be made.
bool LookUpValue(CXmlCursor& cursor, const CString& internalName, const CString& key,
                 CString& valueOut) {
    if (!StandOnFirstProfile(cursor)) return false;
    switch (FindProfile(cursor, internalName)) {
    case WalkEnd::NoInternalName: return false;
    case WalkEnd::AfterLast: valueOut.clear(); return false;
    case WalkEnd::AtMatch: break;
    }
    const std::optional<CString> value = ReadKey(cursor, key);
    valueOut = value ? *value : CString(" ");
    return value.has_value();
}

// Reads key of the profile at the main position into valueOut when there
// is a key to read and the profile has it.
void ReadRequestedKey(CXmlCursor& cursor, const CString& key, CString& valueOut) {
    if (key.empty()) return;
    if (const std::optional<CString> value = ReadKey(cursor, key)) valueOut = *value;
}

}  // namespace

extern "C" {

void SJP_LoadXMLFile(CString xmlFilePath, CXmlCursor** cursorOut) try {
    frame::RefuseZeroBytes(xmlFilePath);
    if (cursorOut == nullptr) return;
    std::unique_ptr<CXmlCursor> cursor(new (std::nothrow) CXmlCursor);
    // The caller keeps this cursor: it owns its document, apart from the cache.
    if (cursor && !cursor->ReadFromFile(xmlFilePath.c_str())) cursor.reset();
    *cursorOut = cursor.release();
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SJP_GetAllDestinationsFromFile(CStringList& destinations, CString xmlFilePath) try {
    frame::RefuseZeroBytes(xmlFilePath);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) return SJP_RESULT_LIST_NOT_LOADED;
    return AppendAllInternalNames(cursor, destinations);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SJP_GetAllDestinations(CStringList& destinations, CXmlCursor* cursor) try {
    if (cursor == nullptr) return SJP_RESULT_FAILED;
    cursor->ClearPositions();
    return AppendAllInternalNames(*cursor, destinations);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool SJP_GetValueFromFile(CString xmlFilePath, CString internalName, CString key,
                          CString& valueOut) try {
    frame::RefuseZeroBytes(xmlFilePath, internalName, key);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) return false;
    return LookUpValue(cursor, internalName, key, valueOut);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

bool SJP_GetValue(CXmlCursor* cursor, CString internalName, CString key, CString& valueOut) try {
    frame::RefuseZeroBytes(internalName, key);
    if (cursor == nullptr) return false;
    cursor->ClearPositions();
    return LookUpValue(*cursor, internalName, key, valueOut);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool SJP_GetAllValues(CString xmlFilePath, CString internalName, CStringList& namesAndValues) try {
    frame::RefuseZeroBytes(xmlFilePath, internalName);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath) || !StandOnFirstProfile(cursor)) return false;

    namesAndValues.clear();
    if (FindProfile(cursor, internalName) != WalkEnd::AtMatch) return false;

    cursor.ClearChildPosition();
    while (cursor.SeekChildElement(nullptr)) {
        namesAndValues.push_back(cursor.ChildElementName());
        namesAndValues.push_back(cursor.ChildElementText());
    }
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

bool SJP_NextDestination(CString xmlFilePath, CString currentInternalName,
                         CString& nextInternalName, int& status, CString key,
                         CString& valueOut) try {
    frame::RefuseZeroBytes(xmlFilePath, currentInternalName, key);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) {
        status = SJP_STATUS_NOT_LOADED;
        return false;
    }
    if (!StandOnFirstProfile(cursor)) return false;

    if (status != SJP_STATUS_FIRST) {
        switch (FindProfile(cursor, currentInternalName)) {
        case WalkEnd::NoInternalName: return false;
        case WalkEnd::AfterLast: status = SJP_STATUS_UNKNOWN; return false;
        case WalkEnd::AtMatch: break;
        }
        if (!MoveToNextProfile(cursor)) {
            status = SJP_STATUS_LAST;
            return false;
        }
    }

    const std::optional<CString> internalName = ReadInternalName(cursor);
    if (!internalName) return false;
    nextInternalName = *internalName;
    ReadRequestedKey(cursor, key, valueOut);
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
