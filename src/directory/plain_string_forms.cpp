// The forms ending in 2: each makes a string of every argument (a null
// pointer reads as the empty string) and returns what its string form returns.

#include <new>

#include "zevxmlul/directory.h"

#include "directory/internal_string_forms.h"
#include "frame/last_error.h"

namespace zevxmlul {

namespace {

// Null is caught before the conversion, so from here on null and "" are the same argument: a null
// deviceId is looked up as an empty id.
CString Str(const char* text) { return text != nullptr ? CString(text) : CString(); }

}  // namespace

extern "C" {

// The try covers the whole function because the argument strings are made here, in the caller,
// where the string form's own handler does not reach.
int DIR_createVersionAndDevices2(const char* xmlFilePath, const char* reserved) try {
    return DIR_createVersionAndDevices(Str(xmlFilePath), Str(reserved));
} catch (const std::bad_alloc&) {
    // The handler returns no value, so it relies on this call raising. The strings made above are
    // gone by now, hence the raw pointer, tested for null again.
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

int DIR_createDevice2(const char* xmlFilePath, const char* deviceType, const char* deviceId,
                      const char* deviceName, const char* deviceStatus) try {
    return DIR_createDevice(Str(xmlFilePath), Str(deviceType), Str(deviceId), Str(deviceName),
                            Str(deviceStatus));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

// Here action comes third, before deviceId. All arguments have one type, so the compiler accepts a
// swapped pair.
int DIR_createDeviceWithStatus2(const char* xmlFilePath, const char* deviceType, const char* action,
                                const char* deviceId, const char* deviceName,
                                const char* deviceStatus) try {
    return DIR_createDeviceWithStatus(Str(xmlFilePath), Str(deviceType), Str(action), Str(deviceId),
                                      Str(deviceName), Str(deviceStatus));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

// A null serviceStatus becomes empty, and the service is then written without a STATUS element.
int DIR_createService2(const char* xmlFilePath, const char* deviceId, const char* serviceId,
                       const char* action, const char* serviceStatus) try {
    return DIR_createService(Str(xmlFilePath), Str(deviceId), Str(serviceId), Str(action),
                             Str(serviceStatus));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

// CreateStatus has no handler of its own, so this one also answers for memory running out during
// the edit itself.
int DIR_createStatus2(const char* xmlFilePath, const char* deviceId, const char* action) try {
    return directory::CreateStatus(Str(xmlFilePath), Str(deviceId), Str(action));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

int DIR_createSettings2(const char* xmlFilePath, const char* deviceId, const char* settingsId,
                        const char* action) try {
    return DIR_createSettings(Str(xmlFilePath), Str(deviceId), Str(settingsId), Str(action));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

// As with CreateStatus, the handler below covers the edit as well as the conversions.
int DIR_createSettingsWithSubmenu2(const char* xmlFilePath, const char* deviceId,
                                   const char* settingsId) try {
    return directory::CreateSettingsWithSubmenu(Str(xmlFilePath), Str(deviceId), Str(settingsId));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

// The parent entry must already hold a SUBMENU, as DIR_createSettingsWithSubmenu2 makes it. Under
// a parent made with an action, nothing is added and the result is still success.
int DIR_createSubmenu2(const char* xmlFilePath, const char* deviceId, const char* parentSettingsId,
                       const char* settingsId, const char* action) try {
    return directory::CreateSubmenu(Str(xmlFilePath), Str(deviceId), Str(parentSettingsId),
                                    Str(settingsId), Str(action));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath != nullptr ? xmlFilePath : "");
}

}  // extern "C"

}  // namespace zevxmlul
