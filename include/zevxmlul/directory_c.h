#ifndef ZEVXMLUL_DIRECTORY_C_H
#define ZEVXMLUL_DIRECTORY_C_H

/// @file
/// The DIR_ exports (device directories) in the C interface. The conventions of
/// zevxmlul_c.h hold here too; zevxmlul_c.h includes this header.

#include "zevxmlul/export.h"
#include "zevxmlul/zevxmlul_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- DIR_: device directories (1 success, negative codes otherwise) ---- */

/// Creates a device directory with its version and an empty device list,
/// replacing the file. See DIR_createVersionAndDevices.
/// @param[in] xmlFilePath the directory file
/// @param[in] reserved not used
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createVersionAndDevices(const char* xmlFilePath,
                                                                    const char* reserved);

/// The same as zevxmlul_DIR_createVersionAndDevices, under the name of the
/// plain-string export.
/// @copydetails zevxmlul_DIR_createVersionAndDevices
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createVersionAndDevices2(const char* xmlFilePath,
                                                                     const char* reserved);

/// Loads the directory file into the cursor. See DIR_getXMLCode.
/// @param[in] xmlFilePath the directory file
/// @param[in,out] cursor receives the document
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT when cursor is
///         null, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_getXMLCode(const char* xmlFilePath,
                                                       zevxmlul_cursor* cursor);

/// Reads the directory's version number. See DIR_getVersion.
/// @param[in] xmlFilePath the directory file
/// @param[out] versionOut the version; "" when the file has none
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_getVersion(const char* xmlFilePath, char** versionOut);

/// Adds a device. See DIR_createDevice.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceType the device's type
/// @param[in] deviceId its identifier, unique in the file
/// @param[in] deviceName its name
/// @param[in] deviceStatus its status, may be ""
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createDevice(const char* xmlFilePath,
                                                         const char* deviceType,
                                                         const char* deviceId,
                                                         const char* deviceName,
                                                         const char* deviceStatus);

/// The same as zevxmlul_DIR_createDevice, under the name of the
/// plain-string export.
/// @copydetails zevxmlul_DIR_createDevice
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createDevice2(const char* xmlFilePath,
                                                          const char* deviceType,
                                                          const char* deviceId,
                                                          const char* deviceName,
                                                          const char* deviceStatus);

/// Adds a device with a status action. See DIR_createDeviceWithStatus.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceType the device's type
/// @param[in] action the status action
/// @param[in] deviceId its identifier, unique in the file
/// @param[in] deviceName its name
/// @param[in] deviceStatus its status, may be ""
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createDeviceWithStatus(
    const char* xmlFilePath, const char* deviceType, const char* action, const char* deviceId,
    const char* deviceName, const char* deviceStatus);

/// The same as zevxmlul_DIR_createDeviceWithStatus, under the name of the
/// plain-string export.
/// @copydetails zevxmlul_DIR_createDeviceWithStatus
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createDeviceWithStatus2(
    const char* xmlFilePath, const char* deviceType, const char* action, const char* deviceId,
    const char* deviceName, const char* deviceStatus);

/// Removes a device with everything under it. See DIR_removeDevice.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_removeDevice(const char* xmlFilePath,
                                                         const char* deviceId);

/// Adds a service to a device. See DIR_createService.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @param[in] serviceId the service's identifier, unique in the device
/// @param[in] action the service's action
/// @param[in] serviceStatus its status, may be ""
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createService(const char* xmlFilePath,
                                                          const char* deviceId,
                                                          const char* serviceId, const char* action,
                                                          const char* serviceStatus);

/// The same as zevxmlul_DIR_createService, under the name of the
/// plain-string export.
/// @copydetails zevxmlul_DIR_createService
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createService2(const char* xmlFilePath,
                                                           const char* deviceId,
                                                           const char* serviceId,
                                                           const char* action,
                                                           const char* serviceStatus);

/// Removes a service from a device. See DIR_removeService.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @param[in] serviceId the service's identifier
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_removeService(const char* xmlFilePath,
                                                          const char* deviceId,
                                                          const char* serviceId);

/// Adds a status action to a device. See DIR_createStatus2.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @param[in] action the status action
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createStatus2(const char* xmlFilePath,
                                                          const char* deviceId, const char* action);

/// Adds a setting to a device. See DIR_createSettings.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @param[in] settingsId the setting's identifier
/// @param[in] action the setting's action
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createSettings(const char* xmlFilePath,
                                                           const char* deviceId,
                                                           const char* settingsId,
                                                           const char* action);

/// The same as zevxmlul_DIR_createSettings, under the name of the
/// plain-string export.
/// @copydetails zevxmlul_DIR_createSettings
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createSettings2(const char* xmlFilePath,
                                                            const char* deviceId,
                                                            const char* settingsId,
                                                            const char* action);

/// Adds a setting that holds a submenu. See DIR_createSettingsWithSubmenu2.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @param[in] settingsId the setting's identifier
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createSettingsWithSubmenu2(const char* xmlFilePath,
                                                                       const char* deviceId,
                                                                       const char* settingsId);

/// Adds a setting to the submenu of a setting. See DIR_createSubmenu2.
/// @param[in] xmlFilePath the directory file
/// @param[in] deviceId the device's identifier
/// @param[in] parentSettingsId the identifier of the setting with the submenu
/// @param[in] settingsId the new setting's identifier
/// @param[in] action the new setting's action
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_DIR_createSubmenu2(const char* xmlFilePath,
                                                           const char* deviceId,
                                                           const char* parentSettingsId,
                                                           const char* settingsId,
                                                           const char* action);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZEVXMLUL_DIRECTORY_C_H */
