#include <new>
#include <optional>
#include <utility>

#include "calls/commit_queue.h"
#include "calls/write_back_on_success.h"
#include "frame/last_error.h"
#include "profiles/new_profile.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

using namespace profiles;

namespace {

// The document of a new profile file: the root holding profile alone. False,
// with why recorded, when a step fails.
bool BuildProfileFile(CXmlCursor& cursor, const NewProfile& profile, const CString& file) {
    const CString elementName = ProfileElementName(profile.profileName);
    if (!cursor.InsertElementAfter(kRootName, nullptr) ||
        !cursor.InsertChildElementAfter(elementName.c_str(), nullptr) ||
        !cursor.DescendIntoChild() || !InsertStandardKeys(cursor, profile))
        return frame::RecordOutcome(false, ErrorKind::Internal, file,
                                    "cannot build the new profile file");
    return true;
}

}  // namespace

extern "C" {

// The file is not read: whatever it held is replaced by the new profile file.
bool SJP_AddNewProfile2NewXMLFile(CString xmlFilePath, CString profileName, CString description,
                                  CString profileVersion, CString internalName,
                                  CString pathRegistryKey, CString accessMethod, CString category,
                                  CString supportFileTypes) try {
    const std::optional<NewProfile> profile = ProfileFromArguments(
        xmlFilePath, std::move(profileName), std::move(description), std::move(profileVersion),
        std::move(internalName), std::move(pathRegistryKey), std::move(accessMethod),
        std::move(category), std::move(supportFileTypes));
    if (!profile)
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "an argument is empty");

    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        return calls::WriteBackOnSuccess(file,
                                         BuildProfileFile(file.cursor(), *profile, xmlFilePath));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
