#include "profiles/new_profile.h"

#include "profiles/profile_walk.h"

namespace zevxmlul::profiles {

namespace {

struct StandardKey {
    const char* elementName;
    const CString NewProfile::*text;
};

constexpr StandardKey kStandardKeys[] = {
    {"Description.all", &NewProfile::description},
    {"ProfileVersion", &NewProfile::profileVersion},
    {kInternalNameKey, &NewProfile::internalName},
    {"PathRegistryKey", &NewProfile::pathRegistryKey},
    {"AccessMethod", &NewProfile::accessMethod},
    {"Category", &NewProfile::category},
    {"SupportFileTypes", &NewProfile::supportFileTypes},
};

}  // namespace

bool HasEmptyArgument(const CString& xmlFilePath, const NewProfile& profile) {
    if (xmlFilePath.empty() || profile.profileName.empty()) return true;
    for (const StandardKey& key : kStandardKeys)
        if ((profile.*key.text).empty()) return true;
    return false;
}

bool InsertStandardKeys(CXmlCursor& cursor, const NewProfile& profile) {
    for (const StandardKey& key : kStandardKeys)
        if (!cursor.InsertChildElementAfter(key.elementName, (profile.*key.text).c_str())) return false;
    return true;
}

}  // namespace zevxmlul::profiles
