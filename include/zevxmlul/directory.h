#pragma once

// DIR_: device directory documents. Every function returns 1 for success or a
// negative result code; a form ending in 2 takes plain strings (null reads as
// "") and returns exactly what its string form returns.
//
// The forms ending in 2 take C types but are C++ functions all the same: like
// every export they may raise _com_error (text that is not UTF-8, a file that
// cannot be written), and an exception that reaches a C frame aborts the
// program. They are for C++ callers only. C programs and other languages use
// zevxmlul/zevxmlul_c.h, whose functions never raise.

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

// Result codes of the DIR_ functions.
constexpr int DIR_RESULT_SUCCESS = 1;
// No element to hold the new entry: the root is not DEVICES, or the element
// that should receive it has no child element.
constexpr int DIR_RESULT_NO_CONTAINER = -1;
// DIR_createDevice: the file did not load; nothing was written.
constexpr int DIR_RESULT_FILE_NOT_LOADED = -2;
// No device has the identifier (or the file did not load).
constexpr int DIR_RESULT_NO_SUCH_DEVICE = -3;
// The device has no service with the identifier.
constexpr int DIR_RESULT_NO_SUCH_SERVICE = -4;
// DIR_getXMLCode: the file did not load.
constexpr int DIR_RESULT_DOCUMENT_NOT_LOADED = -5;
// DIR_createVersionAndDevices: the DEVICES root was not created.
constexpr int DIR_RESULT_ROOT_NOT_CREATED = -8;
// A step of writing a device failed (also: no DEVICES root for the plain form
// of DIR_createDeviceWithStatus).
constexpr int DIR_RESULT_DEVICE_NOT_WRITTEN = -9;
// A step of writing a service failed.
constexpr int DIR_RESULT_SERVICE_NOT_WRITTEN = -10;
// A step of writing a settings entry, a submenu entry or a status action failed.
constexpr int DIR_RESULT_ENTRY_NOT_WRITTEN = -11;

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
