// Reading a destination profile file: listing profiles by InternalName,
// reading values, stepping from one profile to the next. Each file-form call
// loads the file anew; the handle form works on a document loaded once.

#include <memory>
#include <new>
#include <optional>

#include "calls/string_arguments.h"
#include "frame/last_error.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

using namespace profiles;

namespace {

// From the first profile on: appends every InternalName text. file: the
// caller's path, empty for a handle.
int AppendAllInternalNames(CXmlCursor& cursor, CStringList& destinations, const CString& file) {
    if (!StandOnFirstProfile(cursor)) return NoProfile(SJP_RESULT_FAILED, file);
    const WalkEnd end = WalkProfiles(cursor, [&](const CString& internalName) {
        destinations.push_back(internalName);
        return false;
    });
    if (end == WalkEnd::AfterLast) return SJP_RESULT_SUCCESS;
    return ProfileWithoutInternalName(SJP_RESULT_FAILED, cursor, file);
}

// From the first profile on. valueOut: the key's text when found, a single
// space when the profile lacks the key, empty when no profile has
// internalName, unchanged when the walk could not be made.
bool LookUpValue(CXmlCursor& cursor, const CString& internalName, const CString& key,
                 CString& valueOut, const CString& file) {
    if (!StandOnFirstProfile(cursor)) return NoProfile(false, file);
    const WalkEnd end = FindProfile(cursor, internalName);
    if (end == WalkEnd::AfterLast) valueOut.clear();
    if (end != WalkEnd::AtMatch) return WalkEndedWithout(false, end, cursor, file, internalName);
    const std::optional<CString> value = ReadKey(cursor, key);
    valueOut = value ? *value : CString(" ");
    if (value) return true;
    return frame::RecordOutcome(false, ErrorKind::NotFound, file,
                                "the profile \"" + internalName + "\" has no key '" + key + "'");
}

// A handle that is null: the file it came from did not load.
template <class Result>
Result NullHandle(Result result) {
    return frame::RecordOutcome(result, ErrorKind::BadArgument, std::string(),
                                "the handle is null (the file it was loaded from did not load)");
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
    calls::RefuseZeroBytes(xmlFilePath);
    if (cursorOut == nullptr) return;
    std::unique_ptr<CXmlCursor> cursor(new (std::nothrow) CXmlCursor);
    // The caller keeps this cursor: it owns its document, apart from the cache.
    if (cursor && !cursor->ReadFromFile(xmlFilePath.c_str())) cursor.reset();
    *cursorOut = cursor.release();
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SJP_GetAllDestinationsFromFile(CStringList& destinations, CString xmlFilePath) try {
    calls::RefuseZeroBytes(xmlFilePath);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) return SJP_RESULT_LIST_NOT_LOADED;
    return AppendAllInternalNames(cursor, destinations, xmlFilePath);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SJP_GetAllDestinations(CStringList& destinations, CXmlCursor* cursor) try {
    if (cursor == nullptr) return NullHandle(SJP_RESULT_FAILED);
    cursor->ClearPositions();
    return AppendAllInternalNames(*cursor, destinations, CString());
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool SJP_GetValueFromFile(CString xmlFilePath, CString internalName, CString key,
                          CString& valueOut) try {
    calls::RefuseZeroBytes(xmlFilePath, internalName, key);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) return false;
    return LookUpValue(cursor, internalName, key, valueOut, xmlFilePath);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

bool SJP_GetValue(CXmlCursor* cursor, CString internalName, CString key, CString& valueOut) try {
    calls::RefuseZeroBytes(internalName, key);
    if (cursor == nullptr) return NullHandle(false);
    cursor->ClearPositions();
    return LookUpValue(*cursor, internalName, key, valueOut, CString());
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool SJP_GetAllValues(CString xmlFilePath, CString internalName, CStringList& namesAndValues) try {
    calls::RefuseZeroBytes(xmlFilePath, internalName);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) return false;
    if (!StandOnFirstProfile(cursor)) return NoProfile(false, xmlFilePath);

    namesAndValues.clear();
    const WalkEnd end = FindProfile(cursor, internalName);
    if (end != WalkEnd::AtMatch)
        return WalkEndedWithout(false, end, cursor, xmlFilePath, internalName);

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
    calls::RefuseZeroBytes(xmlFilePath, currentInternalName, key);
    CXmlCursor cursor;
    if (!LoadProfileFile(cursor, xmlFilePath)) {
        status = SJP_STATUS_NOT_LOADED;
        return false;
    }
    if (!StandOnFirstProfile(cursor)) return NoProfile(false, xmlFilePath);

    if (status != SJP_STATUS_FIRST) {
        const WalkEnd end = FindProfile(cursor, currentInternalName);
        if (end == WalkEnd::AfterLast) status = SJP_STATUS_UNKNOWN;
        if (end != WalkEnd::AtMatch)
            return WalkEndedWithout(false, end, cursor, xmlFilePath, currentInternalName);
        if (!MoveToNextProfile(cursor)) {
            status = SJP_STATUS_LAST;
            return frame::RecordOutcome(
                false, ErrorKind::NotFound, xmlFilePath,
                "no profile follows the one with the InternalName \"" + currentInternalName + "\"");
        }
    }

    const std::optional<CString> internalName = ReadInternalName(cursor);
    if (!internalName) return ProfileWithoutInternalName(false, cursor, xmlFilePath);
    nextInternalName = *internalName;
    ReadRequestedKey(cursor, key, valueOut);
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
