// Changing a destination profile file in place: adding a profile, setting a
// value. The document is changed in memory and the file is written back only
// when the edit completed (calls::WriteBackOnSuccess), so every other result
// leaves it as it was.

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "calls/write_back_on_success.h"
#include "frame/last_error.h"
#include "profiles/new_profile.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

using namespace profiles;

namespace {

// From the first profile on, the result to refuse internalName with, with
// why recorded: some profile already carries it, or a profile without
// InternalName stops the search. Nothing when the name is free. Leaves the
// positions anywhere.
std::optional<int> RefusalOfInternalName(CXmlCursor& cursor, const CString& internalName,
                                         const CString& file) {
    switch (FindProfile(cursor, internalName)) {
    case WalkEnd::AtMatch:
        return frame::RecordOutcome(
            SJP_RESULT_INTERNAL_NAME_TAKEN, ErrorKind::BadArgument, file,
            "a profile already has the InternalName \"" + internalName + "\"");
    case WalkEnd::NoInternalName:
        return ProfileWithoutInternalName(SJP_RESULT_FAILED, cursor, file);
    case WalkEnd::AfterLast: return std::nullopt;
    }
    return SJP_RESULT_FAILED;
}

int EmptyArgument(const CString& file) {
    return frame::RecordOutcome(SJP_RESULT_FAILED, ErrorKind::BadArgument, file,
                                "an argument is empty");
}

// A step of the edit that should not fail did.
int StepFailed(const CString& file, const char* step) {
    return frame::RecordOutcome(SJP_RESULT_FAILED, ErrorKind::Internal, file,
                                std::string("cannot ") + step);
}

// From the first profile on, whether any profile element, the first one
// included, is named elementName.
bool HasProfileElementNamed(CXmlCursor& cursor, const CString& elementName) {
    return cursor.ElementName() == elementName || cursor.SeekElement(elementName.c_str());
}

// Sets the first key element named key of the profile at the main position
// to value, or appends one when the profile has none.
bool SetKey(CXmlCursor& cursor, const CString& key, const CString& value) {
    cursor.ClearChildPosition();
    if (cursor.SeekChildElement(key.c_str())) return cursor.ReplaceChildElementText(value.c_str());
    return cursor.InsertChildElementAfter(key.c_str(), value.c_str());
}

// Adds profile right after the first one, unless a profile already carries
// its InternalName or a profile element has its element name. The export's
// result, with why recorded when it is not success.
int AddProfile(CXmlCursor& cursor, const NewProfile& profile, const CString& file) {
    if (!StandOnFirstProfile(cursor)) return NoProfile(SJP_RESULT_FAILED, file);

    if (const std::optional<int> refusal =
            RefusalOfInternalName(cursor, profile.internalName, file))
        return *refusal;

    const CString elementName = ProfileElementName(profile.profileName);
    if (!ReturnToFirstProfile(cursor)) return NoProfile(SJP_RESULT_FAILED, file);
    if (HasProfileElementNamed(cursor, elementName))
        return frame::RecordOutcome(SJP_RESULT_ELEMENT_EXISTS, ErrorKind::BadArgument, file,
                                    "a profile element <" + elementName + "> is already there");

    // The new profile goes right after the first one.
    if (!ReturnToFirstProfile(cursor)) return NoProfile(SJP_RESULT_FAILED, file);
    if (!cursor.InsertElementAfter(elementName.c_str(), nullptr) ||
        !InsertStandardKeys(cursor, profile))
        return StepFailed(file, "insert the new profile");
    return SJP_RESULT_SUCCESS;
}

// Sets key to newValue in the profile whose InternalName is internalName,
// unless the new value would make an InternalName that is taken. The
// export's result, with why recorded when it is not success.
int SetProfileValue(CXmlCursor& cursor, const CString& internalName, const CString& key,
                    const CString& newValue, const CString& file) {
    if (!StandOnFirstProfile(cursor)) return NoProfile(SJP_RESULT_FAILED, file);

    if (key == kInternalNameKey) {
        if (const std::optional<int> refusal = RefusalOfInternalName(cursor, newValue, file))
            return *refusal;
        if (!ReturnToFirstProfile(cursor)) return NoProfile(SJP_RESULT_FAILED, file);
    }

    switch (FindProfile(cursor, internalName)) {
    case WalkEnd::NoInternalName:
        return ProfileWithoutInternalName(SJP_RESULT_FAILED, cursor, file);
    case WalkEnd::AfterLast: return NoSuchProfile(SJP_RESULT_NO_SUCH_PROFILE, file, internalName);
    case WalkEnd::AtMatch: break;
    }

    if (!SetKey(cursor, key, newValue)) return StepFailed(file, "set the value");
    return SJP_RESULT_SUCCESS;
}

}  // namespace

extern "C" {

int SJP_AddNewProfile(CString xmlFilePath, CString profileName, CString description,
                      CString profileVersion, CString internalName, CString pathRegistryKey,
                      CString accessMethod, CString category, CString supportFileTypes) try {
    const std::optional<NewProfile> profile = ProfileFromArguments(
        xmlFilePath, std::move(profileName), std::move(description), std::move(profileVersion),
        std::move(internalName), std::move(pathRegistryKey), std::move(accessMethod),
        std::move(category), std::move(supportFileTypes));
    if (!profile) return EmptyArgument(xmlFilePath);

    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        if (!file.Load()) return SJP_RESULT_NOT_LOADED;
        return calls::WriteBackOnSuccess(file, AddProfile(file.cursor(), *profile, xmlFilePath),
                                         SJP_RESULT_SUCCESS);
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SJP_ModifyXMLFile(CString xmlFilePath, CString internalName, CString key,
                      CString newValue) try {
    calls::RefuseZeroBytes(xmlFilePath, internalName, key, newValue);
    if (xmlFilePath.empty() || internalName.empty() || key.empty() || newValue.empty())
        return EmptyArgument(xmlFilePath);

    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        if (!file.Load()) return SJP_RESULT_NOT_LOADED;
        return calls::WriteBackOnSuccess(
            file, SetProfileValue(file.cursor(), internalName, key, newValue, xmlFilePath),
            SJP_RESULT_SUCCESS);
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
