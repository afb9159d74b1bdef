#pragma once

// DIR_: device directory documents. Every function returns 1 for success or a
// negative result code; a form ending in 2 takes plain strings (null reads as
// "") and returns exactly what its string form returns.

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

extern "C" {

ZEVXMLUL_API int DIR_createVersionAndDevices(CString xmlFilePath, CString reserved);
ZEVXMLUL_API int DIR_createVersionAndDevices2(const char* xmlFilePath, const char* reserved);
ZEVXMLUL_API int DIR_getXMLCode(CString xmlFilePath, CXmlCursor cursor);
ZEVXMLUL_API int DIR_getVersion(CString xmlFilePath, CString& versionOut);

ZEVXMLUL_API int DIR_createDevice(CString xmlFilePath, CString deviceType, CString deviceId,
                                  CString deviceName, CString deviceStatus);
ZEVXMLUL_API int DIR_createDevice2(const char* xmlFilePath, const char* deviceType,
                                   const char* deviceId, const char* deviceName,
                                   const char* deviceStatus);
ZEVXMLUL_API int DIR_createDeviceWithStatus(CString xmlFilePath, CString deviceType, CString action,
                                            CString deviceId, CString deviceName,
                                            CString deviceStatus);
ZEVXMLUL_API int DIR_createDeviceWithStatus2(const char* xmlFilePath, const char* deviceType,
                                             const char* action, const char* deviceId,
                                             const char* deviceName, const char* deviceStatus);
ZEVXMLUL_API int DIR_removeDevice(CString xmlFilePath, CString deviceId);

ZEVXMLUL_API int DIR_createService(CString xmlFilePath, CString deviceId, CString serviceId,
                                   CString action, CString serviceStatus);
ZEVXMLUL_API int DIR_createService2(const char* xmlFilePath, const char* deviceId,
                                    const char* serviceId, const char* action,
                                    const char* serviceStatus);
ZEVXMLUL_API int DIR_removeService(CString xmlFilePath, CString deviceId, CString serviceId);
ZEVXMLUL_API int DIR_createStatus2(const char* xmlFilePath, const char* deviceId,
                                   const char* action);

ZEVXMLUL_API int DIR_createSettings(CString xmlFilePath, CString deviceId, CString settingsId,
                                    CString action);
ZEVXMLUL_API int DIR_createSettings2(const char* xmlFilePath, const char* deviceId,
                                     const char* settingsId, const char* action);
ZEVXMLUL_API int DIR_createSettingsWithSubmenu2(const char* xmlFilePath, const char* deviceId,
                                                const char* settingsId);
ZEVXMLUL_API int DIR_createSubmenu2(const char* xmlFilePath, const char* deviceId,
                                    const char* parentSettingsId, const char* settingsId,
                                    const char* action);

}  // extern "C"

}  // namespace zevxmlul
