#include "zevxmlul/directory.h"

#include <new>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "directory/device_lookup.h"
#include "directory/entry_steps.h"
#include "directory/plain_string_forms.h"
#include "directory/write_back_any_result.h"
#include "frame/last_error.h"

namespace zevxmlul {

using namespace directory;

namespace {

// SERVICE with SERVICEID and ACTION, and a STATUS only for a non-empty status,
// appended to the device's SERVICELIST (made directly after NAME when missing).
int AddService(CXmlCursor& cursor, const CString& deviceId, const CString& serviceId,
               const CString& action, const CString& serviceStatus) {
    if (!FindDeviceById(cursor, deviceId)) return DIR_RESULT_NO_SUCH_DEVICE;
    if (!cursor.DescendIntoChild()) return DIR_RESULT_NO_CONTAINER;
    SeekOrInsertElement(cursor, "SERVICELIST", {"NAME"});
    if (!AppendEntryWithAction(cursor, "SERVICE", "SERVICEID", serviceId, action))
        return DIR_RESULT_SERVICE_NOT_WRITTEN;
    if (!serviceStatus.empty() && !cursor.InsertChildElementAfter("STATUS", serviceStatus.c_str()))
        return DIR_RESULT_SERVICE_NOT_WRITTEN;
    return DIR_RESULT_SUCCESS;
}

// Removes the first matching SERVICE of the device's first SERVICELIST.
int RemoveService(CXmlCursor& cursor, const CString& deviceId, const CString& serviceId) {
    if (!FindDeviceById(cursor, deviceId)) return DIR_RESULT_NO_SUCH_DEVICE;
    // Into DEVICEID, on to SERVICELIST, into its first entry. A step that
    // fails leaves the main position where it was; the search below then runs
    // among siblings that hold no SERVICE.
    cursor.DescendIntoChild();
    cursor.SeekElement("SERVICELIST");
    cursor.DescendIntoChild();

    bool candidate = cursor.ElementName() == "SERVICE" || cursor.SeekElement("SERVICE");
    for (; candidate; candidate = cursor.SeekElement("SERVICE")) {
        cursor.SeekChildElement("SERVICEID");
        if (cursor.ChildElementText() == serviceId) {
            cursor.DeleteElement();
            return DIR_RESULT_SUCCESS;
        }
    }
    return DIR_RESULT_NO_SUCH_SERVICE;
}

}  // namespace

extern "C" {

int DIR_createService(CString xmlFilePath, CString deviceId, CString serviceId, CString action,
                      CString serviceStatus) try {
    calls::RefuseZeroBytes(xmlFilePath, deviceId, serviceId, action, serviceStatus);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        return WriteBackAnyResult(
            file, AddService(file.cursor(), deviceId, serviceId, action, serviceStatus));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int DIR_createService2(const char* xmlFilePath, const char* deviceId, const char* serviceId,
                       const char* action, const char* serviceStatus) try {
    return DIR_createService(StringOf(xmlFilePath), StringOf(deviceId), StringOf(serviceId),
                             StringOf(action), StringOf(serviceStatus));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

int DIR_removeService(CString xmlFilePath, CString deviceId, CString serviceId) try {
    calls::RefuseZeroBytes(xmlFilePath, deviceId, serviceId);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        return WriteBackAnyResult(file, RemoveService(file.cursor(), deviceId, serviceId));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
