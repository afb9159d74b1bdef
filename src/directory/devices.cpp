#include "zevxmlul/directory.h"

#include <new>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "directory/device_lookup.h"
#include "directory/plain_string_forms.h"
#include "directory/write_back_any_result.h"
#include "frame/last_error.h"

namespace zevxmlul {

using namespace directory;

namespace {

// A non-empty deviceStatus selects the status form of the create functions.
bool IsStatusForm(const CString& deviceStatus) { return !deviceStatus.empty(); }

// The status form takes the root DEVICES or, in a versioned document, the
// DEVICES that is the root's first child element. Only a DEVICES is ever
// used, so a new device never lands inside an existing one.
bool EnterRootOrVersionedDevices(CXmlCursor& cursor) {
    if (!cursor.SeekElement(nullptr)) return false;
    if (cursor.ElementName() == "DEVICES") return true;
    return cursor.DescendIntoChild() && cursor.ElementName() == "DEVICES";
}

// Makes the main position the element that receives a new device. The plain
// form only takes a root DEVICES.
bool EnterDeviceContainer(CXmlCursor& cursor, bool statusForm) {
    cursor.ClearPositions();
    return statusForm ? EnterRootOrVersionedDevices(cursor) : cursor.SeekElement("DEVICES");
}

// Appends a DEVICE to the container at the main position and gives it its
// attributes, DEVICEID and NAME. The main position is then the new device and
// the child position its NAME.
bool AppendDevice(CXmlCursor& cursor, const CString& deviceType, const CString& deviceId,
                  const CString& deviceName, const CString& deviceStatus) {
    if (!cursor.InsertChildElementAfter("DEVICE", nullptr) || !cursor.DescendIntoChild())
        return false;
    if (!cursor.AssignAttribute("deviceType", deviceType.c_str())) return false;
    if (IsStatusForm(deviceStatus) && !cursor.AssignAttribute("deviceStatus", deviceStatus.c_str()))
        return false;
    return cursor.InsertChildElementAfter("DEVICEID", deviceId.c_str()) &&
           cursor.InsertChildElementAfter("NAME", deviceName.c_str());
}

// The device STATUS directly after NAME, holding one ACTION; ends back at the
// device.
bool AppendDeviceStatus(CXmlCursor& cursor, const CString& action) {
    return cursor.InsertChildElementAfter("STATUS", nullptr) && cursor.DescendIntoChild() &&
           cursor.InsertChildElementAfter("ACTION", action.c_str()) && cursor.AscendToParent();
}

int AddDevice(CXmlCursor& cursor, const CString& deviceType, const CString& deviceId,
              const CString& deviceName, const CString& deviceStatus) {
    if (!EnterDeviceContainer(cursor, IsStatusForm(deviceStatus))) return DIR_RESULT_NO_CONTAINER;
    if (!AppendDevice(cursor, deviceType, deviceId, deviceName, deviceStatus))
        return DIR_RESULT_DEVICE_NOT_WRITTEN;
    return DIR_RESULT_SUCCESS;
}

int AddDeviceWithStatus(CXmlCursor& cursor, const CString& deviceType, const CString& action,
                        const CString& deviceId, const CString& deviceName,
                        const CString& deviceStatus) {
    const bool statusForm = IsStatusForm(deviceStatus);
    if (!EnterDeviceContainer(cursor, statusForm))
        return statusForm ? DIR_RESULT_NO_CONTAINER : DIR_RESULT_DEVICE_NOT_WRITTEN;
    if (!AppendDevice(cursor, deviceType, deviceId, deviceName, deviceStatus))
        return DIR_RESULT_DEVICE_NOT_WRITTEN;
    if (!AppendDeviceStatus(cursor, action)) return DIR_RESULT_DEVICE_NOT_WRITTEN;
    return DIR_RESULT_SUCCESS;
}

// Only the first device with the identifier goes.
int RemoveDevice(CXmlCursor& cursor, const CString& deviceId) {
    if (!FindDeviceById(cursor, deviceId)) return DIR_RESULT_NO_SUCH_DEVICE;
    cursor.DeleteElement();
    return DIR_RESULT_SUCCESS;
}

}  // namespace

extern "C" {

int DIR_createDevice(CString xmlFilePath, CString deviceType, CString deviceId, CString deviceName,
                     CString deviceStatus) try {
    calls::RefuseZeroBytes(xmlFilePath, deviceType, deviceId, deviceName, deviceStatus);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        if (!file.Load()) return DIR_RESULT_FILE_NOT_LOADED;
        return WriteBackAnyResult(
            file, AddDevice(file.cursor(), deviceType, deviceId, deviceName, deviceStatus));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int DIR_createDevice2(const char* xmlFilePath, const char* deviceType, const char* deviceId,
                      const char* deviceName, const char* deviceStatus) try {
    return DIR_createDevice(StringOf(xmlFilePath), StringOf(deviceType), StringOf(deviceId),
                            StringOf(deviceName), StringOf(deviceStatus));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

// A file that does not load has no container: -9 in the plain form, -1 in the
// status form, and nothing is written.
int DIR_createDeviceWithStatus(CString xmlFilePath, CString deviceType, CString action,
                               CString deviceId, CString deviceName, CString deviceStatus) try {
    calls::RefuseZeroBytes(xmlFilePath, deviceType, action, deviceId, deviceName, deviceStatus);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        return WriteBackAnyResult(file, AddDeviceWithStatus(file.cursor(), deviceType, action,
                                                            deviceId, deviceName, deviceStatus));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int DIR_createDeviceWithStatus2(const char* xmlFilePath, const char* deviceType, const char* action,
                                const char* deviceId, const char* deviceName,
                                const char* deviceStatus) try {
    return DIR_createDeviceWithStatus(StringOf(xmlFilePath), StringOf(deviceType), StringOf(action),
                                      StringOf(deviceId), StringOf(deviceName),
                                      StringOf(deviceStatus));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

int DIR_removeDevice(CString xmlFilePath, CString deviceId) try {
    calls::RefuseZeroBytes(xmlFilePath, deviceId);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        return WriteBackAnyResult(file, RemoveDevice(file.cursor(), deviceId));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
