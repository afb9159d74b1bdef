#include "profiles/new_profile.h"

#include <utility>

#include "calls/string_arguments.h"
#include "profiles/profile_walk.h"

namespace zevxmlul::profiles {

namespace {

struct StandardKey {
    const char* elementName;
    const CString NewProfile::*text;
};

// Row order is the order of the elements in the document. profileName has no row because it
// supplies the profile's element name, not a key, so HasEmptyArgument tests it separately.
constexpr StandardKey kStandardKeys[] = {
    {"Description.all", &NewProfile::description},
    {"ProfileVersion", &NewProfile::profileVersion},
    {kInternalNameKey, &NewProfile::internalName},
    {"PathRegistryKey", &NewProfile::pathRegistryKey},
    {"AccessMethod", &NewProfile::accessMethod},
    {"Category", &NewProfile::category},
    {"SupportFileTypes", &NewProfile::supportFileTypes},
};

bool HasEmptyArgument(const CString& xmlFilePath, const NewProfile& profile) {
    if (xmlFilePath.empty() || profile.profileName.empty()) return true;
    for (const StandardKey& key : kStandardKeys)
        if ((profile.*key.text).empty()) return true;
    return false;
}

}  // namespace

std::optional<NewProfile> ProfileFromArguments(const CString& xmlFilePath, CString profileName,
                                               CString description, CString profileVersion,
                                               CString internalName, CString pathRegistryKey,
                                               CString accessMethod, CString category,
                                               CString supportFileTypes) {
    calls::RefuseZeroBytes(xmlFilePath, profileName, description, profileVersion, internalName,
                           pathRegistryKey, accessMethod, category, supportFileTypes);
    NewProfile profile{std::move(profileName),     std::move(description),
                       std::move(profileVersion),  std::move(internalName),
                       std::move(pathRegistryKey), std::move(accessMethod),
                       std::move(category),        std::move(supportFileTypes)};
    if (HasEmptyArgument(xmlFilePath, profile)) return std::nullopt;
    return profile;
}

// Stops at the first failing insertion; keys inserted before it stay in the document in memory.
bool InsertStandardKeys(CXmlCursor& cursor, const NewProfile& profile) {
    for (const StandardKey& key : kStandardKeys)
        if (!cursor.InsertChildElementAfter(key.elementName, (profile.*key.text).c_str()))
            return false;
    return true;
}

}  // namespace zevxmlul::profiles
