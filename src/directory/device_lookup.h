#pragma once

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::directory {

constexpr int kFound = 1;
constexpr int kDeviceMissing = -1;
constexpr int kSettingsMissing = -4;

// Finds the first DEVICE directly inside a root DEVICES whose first DEVICEID
// holds exactly deviceId (a device without DEVICEID has the empty
// identifier). Found: the main position is that DEVICE and the child position
// its DEVICEID (none without one); returns kFound, else kDeviceMissing.
int FindDeviceById(CXmlCursor& cursor, const CString& deviceId);

// Finds the first top-level SETTINGS entry of the device's first
// SETTINGSLIST whose SETTINGSID holds exactly settingsId. Found: the main
// position is the entry and the child position its SETTINGSID; returns
// kFound, kDeviceMissing or kSettingsMissing.
int FindSettingsById(CXmlCursor& cursor, const CString& deviceId, const CString& settingsId);

}  // namespace zevxmlul::directory
