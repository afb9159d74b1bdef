// DIR_ exports as C functions.

#include "capi/c_conversions.h"
#include "capi/c_failure.h"
#include "zevxmlul/directory.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

extern "C" {

// Lets C callers run the DIR_ exports: each entry passes its arguments to one export inside
// Guarded, which clears the thread's failure record first and turns an exception into a failure
// value recorded against xmlFilePath. Otherwise the export's own result code goes back unchanged.
// Two ways of passing text are in use: entries that wrap arguments in Str give the export "" for a
// null, while the entries ending in 2 hand on the raw pointers, so there a null arrives as a null.
// The lambdas capture by reference, which holds because Guarded runs them before it returns.
int zevxmlul_DIR_createVersionAndDevices(const char* xmlFilePath, const char* reserved) {
    return Guarded(xmlFilePath,
                   [&] { return DIR_createVersionAndDevices(Str(xmlFilePath), Str(reserved)); });
}

// The pointers go on without Str, so a null path or reserved reaches the export as null and not as
// "". Wrapping them here would hide that difference from the export.
int zevxmlul_DIR_createVersionAndDevices2(const char* xmlFilePath, const char* reserved) {
    return Guarded(xmlFilePath,
                   [&] { return DIR_createVersionAndDevices2(xmlFilePath, reserved); });
}

// A null cursor never reaches the export: Required throws NullArgument while the arguments are
// being prepared, and the caller gets ZEVXMLUL_C_NULL_ARGUMENT with the message "the cursor is
// null".
int zevxmlul_DIR_getXMLCode(const char* xmlFilePath, zevxmlul_cursor* cursor) {
    return Guarded(xmlFilePath, [&] {
        // The export takes a copy, which shares the handle's document.
        return DIR_getXMLCode(Str(xmlFilePath), Required(cursor, "the cursor").cursor);
    });
}

// The caller can tell three outcomes apart by the output: a text, an empty text the export set,
// and null when the export left the version alone or something was thrown.
int zevxmlul_DIR_getVersion(const char* xmlFilePath, char** versionOut) {
    // This stands outside the guard so that the output is already emptied when the body throws
    // before reaching Put.
    Clear(versionOut);
    return Guarded(xmlFilePath, [&] {
        // Starting from Unset() and not from an empty string is what lets Put tell "not set" from
        // "set to empty".
        CString version = Unset();
        const int result = DIR_getVersion(Str(xmlFilePath), version);
        // Filling the output belongs inside the guard, since copying the text needs memory, and a
        // throw there must become a failure value too.
        Put(versionOut, version);
        return result;
    });
}

// Any of the five texts may be null and then counts as "". A caller who must pass a real null
// needs the entry ending in 2.
int zevxmlul_DIR_createDevice(const char* xmlFilePath, const char* deviceType, const char* deviceId,
                              const char* deviceName, const char* deviceStatus) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createDevice(Str(xmlFilePath), Str(deviceType), Str(deviceId), Str(deviceName),
                                Str(deviceStatus));
    });
}

// Takes the same arguments in the same order as zevxmlul_DIR_createDevice, but leaves nulls as
// they are.
int zevxmlul_DIR_createDevice2(const char* xmlFilePath, const char* deviceType,
                               const char* deviceId, const char* deviceName,
                               const char* deviceStatus) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createDevice2(xmlFilePath, deviceType, deviceId, deviceName, deviceStatus);
    });
}

// The action stands third, between the type and the id. All the parameters have one type, so the
// compiler does not notice two that are swapped.
int zevxmlul_DIR_createDeviceWithStatus(const char* xmlFilePath, const char* deviceType,
                                        const char* action, const char* deviceId,
                                        const char* deviceName, const char* deviceStatus) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createDeviceWithStatus(Str(xmlFilePath), Str(deviceType), Str(action),
                                          Str(deviceId), Str(deviceName), Str(deviceStatus));
    });
}

int zevxmlul_DIR_createDeviceWithStatus2(const char* xmlFilePath, const char* deviceType,
                                         const char* action, const char* deviceId,
                                         const char* deviceName, const char* deviceStatus) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createDeviceWithStatus2(xmlFilePath, deviceType, action, deviceId, deviceName,
                                           deviceStatus);
    });
}

int zevxmlul_DIR_removeDevice(const char* xmlFilePath, const char* deviceId) {
    return Guarded(xmlFilePath, [&] { return DIR_removeDevice(Str(xmlFilePath), Str(deviceId)); });
}

// Here the action comes after both ids and before the status, unlike in the device entries with a
// status, where it precedes the id.
int zevxmlul_DIR_createService(const char* xmlFilePath, const char* deviceId, const char* serviceId,
                               const char* action, const char* serviceStatus) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createService(Str(xmlFilePath), Str(deviceId), Str(serviceId), Str(action),
                                 Str(serviceStatus));
    });
}

int zevxmlul_DIR_createService2(const char* xmlFilePath, const char* deviceId,
                                const char* serviceId, const char* action,
                                const char* serviceStatus) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createService2(xmlFilePath, deviceId, serviceId, action, serviceStatus);
    });
}

int zevxmlul_DIR_removeService(const char* xmlFilePath, const char* deviceId,
                               const char* serviceId) {
    return Guarded(xmlFilePath, [&] {
        return DIR_removeService(Str(xmlFilePath), Str(deviceId), Str(serviceId));
    });
}

int zevxmlul_DIR_createStatus2(const char* xmlFilePath, const char* deviceId, const char* action) {
    return Guarded(xmlFilePath, [&] { return DIR_createStatus2(xmlFilePath, deviceId, action); });
}

int zevxmlul_DIR_createSettings(const char* xmlFilePath, const char* deviceId,
                                const char* settingsId, const char* action) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createSettings(Str(xmlFilePath), Str(deviceId), Str(settingsId), Str(action));
    });
}

int zevxmlul_DIR_createSettings2(const char* xmlFilePath, const char* deviceId,
                                 const char* settingsId, const char* action) {
    return Guarded(xmlFilePath,
                   [&] { return DIR_createSettings2(xmlFilePath, deviceId, settingsId, action); });
}

int zevxmlul_DIR_createSettingsWithSubmenu2(const char* xmlFilePath, const char* deviceId,
                                            const char* settingsId) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createSettingsWithSubmenu2(xmlFilePath, deviceId, settingsId);
    });
}

// The parent's id comes before the id of the submenu itself. Both are plain strings, so exchanging
// them still compiles.
int zevxmlul_DIR_createSubmenu2(const char* xmlFilePath, const char* deviceId,
                                const char* parentSettingsId, const char* settingsId,
                                const char* action) {
    return Guarded(xmlFilePath, [&] {
        return DIR_createSubmenu2(xmlFilePath, deviceId, parentSettingsId, settingsId, action);
    });
}

}  // extern "C"
