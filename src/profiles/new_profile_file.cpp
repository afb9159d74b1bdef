#include <new>
#include <optional>
#include <utility>

#include "calls/locked_edit.h"
#include "frame/last_error.h"
#include "profiles/new_profile.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

using namespace profiles;

extern "C" {

bool SJP_AddNewProfile2NewXMLFile(CString xmlFilePath, CString profileName, CString description,
                                  CString profileVersion, CString internalName,
                                  CString pathRegistryKey, CString accessMethod, CString category,
                                  CString supportFileTypes) try {
    const std::optional<NewProfile> arguments = ProfileFromArguments(
        xmlFilePath, std::move(profileName), std::move(description), std::move(profileVersion),
        std::move(internalName), std::move(pathRegistryKey), std::move(accessMethod),
        std::move(category), std::move(supportFileTypes));
    if (!arguments)
        return frame::RecordOutcome(false, ErrorKind::BadArgument, xmlFilePath,
                                    "an argument is empty");
    const NewProfile& profile = *arguments;

    calls::LockedEdit file(xmlFilePath);
    CXmlCursor& cursor = file.cursor();
    const CString elementName = ProfileElementName(profile.profileName);
    if (!cursor.InsertElementAfter(kRootName, nullptr) ||
        !cursor.InsertChildElementAfter(elementName.c_str(), nullptr) ||
        !cursor.DescendIntoChild() || !InsertStandardKeys(cursor, profile))
        return frame::RecordOutcome(false, ErrorKind::Internal, xmlFilePath,
                                    "cannot build the new profile file");
    file.WriteBack();
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
