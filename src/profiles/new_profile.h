#pragma once

// A profile made from arguments: its title and the texts of the seven
// standard keys that every such profile holds.

#include <optional>

#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::profiles {

struct NewProfile {
    CString profileName;
    CString description;
    CString profileVersion;
    CString internalName;
    CString pathRegistryKey;
    CString accessMethod;
    CString category;
    CString supportFileTypes;
};

// The profile that the arguments of an adding export describe. An argument
// holding a zero byte is refused as every export refuses one (E_INVALIDARG);
// nothing when the path or any part of the profile is empty.
std::optional<NewProfile> ProfileFromArguments(const CString& xmlFilePath, CString profileName,
                                               CString description, CString profileVersion,
                                               CString internalName, CString pathRegistryKey,
                                               CString accessMethod, CString category,
                                               CString supportFileTypes);

// Appends the standard key elements, in their fixed order, to the profile at
// the main position (after its child position, when there is one).
bool InsertStandardKeys(CXmlCursor& cursor, const NewProfile& profile);

}  // namespace zevxmlul::profiles
