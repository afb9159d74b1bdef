#pragma once

// A profile made from arguments: its title and the texts of the seven
// standard keys that every such profile holds.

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

// True when the path or any part of the profile is empty.
bool HasEmptyArgument(const CString& xmlFilePath, const NewProfile& profile);

// Appends the standard key elements, in their fixed order, to the profile at
// the main position (after its child position, when there is one).
bool InsertStandardKeys(CXmlCursor& cursor, const NewProfile& profile);

}  // namespace zevxmlul::profiles
