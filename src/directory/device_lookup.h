#pragma once

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::directory {

// What FindSettingsById found.
enum class SettingsLookup {
    Found,
    DeviceMissing,
    SettingsMissing,
};

// Finds the first DEVICE directly inside a root DEVICES whose first DEVICEID
// holds exactly deviceId (a device without DEVICEID has the empty
// identifier). Found: the main position is that DEVICE and the child position
// its DEVICEID (none without one); returns whether it was found.
bool FindDeviceById(CXmlCursor& cursor, const CString& deviceId);

// Finds the first top-level SETTINGS entry of the device's first
// SETTINGSLIST whose SETTINGSID holds exactly settingsId. Found: the main
// position is the entry and the child position its SETTINGSID.
SettingsLookup FindSettingsById(CXmlCursor& cursor, const CString& deviceId,
                                const CString& settingsId);

}  // namespace zevxmlul::directory
