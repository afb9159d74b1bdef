#include "zevxmlul/directory.h"

#include <new>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "directory/plain_string_forms.h"
#include "frame/last_error.h"

namespace zevxmlul {

using namespace directory;

extern "C" {

// The file is not read: whatever it held is replaced by an empty DEVICES root,
// written back whatever the result, as every directory edit is.
// The reserved string is never used, so it is not checked either.
int DIR_createVersionAndDevices(CString xmlFilePath, [[maybe_unused]] CString reserved) try {
    calls::RefuseZeroBytes(xmlFilePath);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        const bool created = file.cursor().InsertElementAfter("DEVICES", nullptr);
        file.WriteBack();
        if (created) return DIR_RESULT_SUCCESS;
        return frame::RecordOutcome(DIR_RESULT_ROOT_NOT_CREATED, ErrorKind::Internal, file.path(),
                                    "the DEVICES root was not created (the empty document was "
                                    "written)");
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int DIR_createVersionAndDevices2(const char* xmlFilePath, const char* reserved) try {
    return DIR_createVersionAndDevices(StringOf(xmlFilePath), StringOf(reserved));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

}  // extern "C"

}  // namespace zevxmlul
