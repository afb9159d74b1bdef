// Changing a destination profile file in place: adding a profile, setting a
// value. The document is changed in memory and the file is written only by
// the final save, so every earlier return leaves it as it was.

#include <new>
#include <optional>
#include <utility>

#include "frame/edited_file.h"
#include "frame/last_error.h"
#include "frame/string_arguments.h"
#include "profiles/new_profile.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

using namespace profiles;

namespace {

// From the first profile on, the result to refuse internalName with: some
// profile already carries it, or a profile without InternalName stops the
// search. Nothing when the name is free. Leaves the positions anywhere.
std::optional<int> RefusalOfInternalName(CXmlCursor& cursor, const CString& internalName) {
    switch (FindProfile(cursor, internalName)) {
    case WalkEnd::AtMatch: return SJP_RESULT_INTERNAL_NAME_TAKEN;
    case WalkEnd::NoInternalName: return SJP_RESULT_FAILED;
    case WalkEnd::AfterLast: return std::nullopt;
    }
    return SJP_RESULT_FAILED;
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

}  // namespace

extern "C" {

int SJP_AddNewProfile(CString xmlFilePath, CString profileName, CString description,
                      CString profileVersion, CString internalName, CString pathRegistryKey,
                      CString accessMethod, CString category, CString supportFileTypes) try {
    const std::optional<NewProfile> arguments = ProfileFromArguments(
        xmlFilePath, std::move(profileName), std::move(description), std::move(profileVersion),
        std::move(internalName), std::move(pathRegistryKey), std::move(accessMethod),
        std::move(category), std::move(supportFileTypes));
    if (!arguments) return SJP_RESULT_FAILED;
    const NewProfile& profile = *arguments;

    frame::EditedFile file(xmlFilePath);
    CXmlCursor& cursor = file.cursor();
    if (!file.Load()) return SJP_RESULT_NOT_LOADED;
    if (!StandOnFirstProfile(cursor)) return SJP_RESULT_FAILED;

    if (const std::optional<int> refusal = RefusalOfInternalName(cursor, profile.internalName))
        return *refusal;

    const CString elementName = ProfileElementName(profile.profileName);
    if (!ReturnToFirstProfile(cursor)) return SJP_RESULT_FAILED;
    if (HasProfileElementNamed(cursor, elementName)) return SJP_RESULT_ELEMENT_EXISTS;

    // The new profile goes right after the first one.
    if (!ReturnToFirstProfile(cursor)) return SJP_RESULT_FAILED;
    if (!cursor.InsertElementAfter(elementName.c_str(), nullptr)) return SJP_RESULT_FAILED;
    if (!InsertStandardKeys(cursor, profile)) return SJP_RESULT_FAILED;
    file.WriteBack();
    return SJP_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SJP_ModifyXMLFile(CString xmlFilePath, CString internalName, CString key,
                      CString newValue) try {
    frame::RefuseZeroBytes(xmlFilePath, internalName, key, newValue);
    if (xmlFilePath.empty() || internalName.empty() || key.empty() || newValue.empty())
        return SJP_RESULT_FAILED;

    frame::EditedFile file(xmlFilePath);
    CXmlCursor& cursor = file.cursor();
    if (!file.Load()) return SJP_RESULT_NOT_LOADED;
    if (!StandOnFirstProfile(cursor)) return SJP_RESULT_FAILED;

    if (key == kInternalNameKey) {
        if (const std::optional<int> refusal = RefusalOfInternalName(cursor, newValue))
            return *refusal;
        if (!ReturnToFirstProfile(cursor)) return SJP_RESULT_FAILED;
    }

    switch (FindProfile(cursor, internalName)) {
    case WalkEnd::NoInternalName: return SJP_RESULT_FAILED;
    case WalkEnd::AfterLast: return SJP_RESULT_NO_SUCH_PROFILE;
    case WalkEnd::AtMatch: break;
    }

    if (!SetKey(cursor, key, newValue)) return SJP_RESULT_FAILED;
    file.WriteBack();
    return SJP_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
