// DIR_createStatus2: one more action in a device's status entry. Its string
// form is internal.

#include "zevxmlul/directory.h"

#include <new>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "directory/device_lookup.h"
#include "directory/entry_steps.h"
#include "directory/internal_string_forms.h"
#include "directory/plain_string_forms.h"
#include "directory/write_back_any_result.h"
#include "frame/last_error.h"

namespace zevxmlul {

using namespace directory;

namespace {

// One more ACTION in the device STATUS, which is made when missing directly
// after SERVICELIST, else after NAME.
int AddStatusAction(CXmlCursor& cursor, const CString& deviceId, const CString& action) {
    if (!FindDeviceById(cursor, deviceId)) return DIR_RESULT_NO_SUCH_DEVICE;
    if (!cursor.DescendIntoChild())
        return DIR_RESULT_SUCCESS;  // a device without children gets nothing
    SeekOrInsertElement(cursor, "STATUS", {"SERVICELIST", "NAME"});
    if (!cursor.InsertChildElementAfter("ACTION", action.c_str()))
        return DIR_RESULT_ENTRY_NOT_WRITTEN;
    return DIR_RESULT_SUCCESS;
}

}  // namespace

int directory::CreateStatus(CString xmlFilePath, CString deviceId, CString action) {
    calls::RefuseZeroBytes(xmlFilePath, deviceId, action);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        return WriteBackAnyResult(file, AddStatusAction(file.cursor(), deviceId, action));
    });
}

extern "C" {

int DIR_createStatus2(const char* xmlFilePath, const char* deviceId, const char* action) try {
    return CreateStatus(StringOf(xmlFilePath), StringOf(deviceId), StringOf(action));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

}  // extern "C"

}  // namespace zevxmlul
