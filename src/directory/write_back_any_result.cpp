/*
 * Ends a directory edit by writing the loaded file back and, for a failed edit, recording a reason
 * that fits the result code. The caller's result passes through unchanged on every path that
 * returns.
 */
#include "directory/write_back_any_result.h"

#include <string>

#include "calls/wrong_document.h"
#include "frame/last_error.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::directory {

namespace {

// Why an edit of a directory that has the right root returned result.
void RecordEditResult(const CString& path, int result, const char* notFound) {
    switch (result) {
    case DIR_RESULT_NO_CONTAINER:
        frame::RecordOutcome(result, ErrorKind::WrongDocument, path,
                             "no element to hold the new entry (a DEVICES root, or a child "
                             "element of the device or root)");
        return;
    // The text comes from the caller, since this code can also mean a missing settings entry.
    case DIR_RESULT_NO_SUCH_DEVICE:
        frame::RecordOutcome(result, ErrorKind::NotFound, path, notFound);
        return;
    case DIR_RESULT_NO_SUCH_SERVICE:
        frame::RecordOutcome(result, ErrorKind::NotFound, path,
                             "the device has no service with that SERVICEID");
        return;
    default:
        frame::RecordOutcome(result, ErrorKind::Internal, path,
                             "a step of writing the entry failed (result " +
                                 std::to_string(result) + "); what was added stays");
    }
}

}  // namespace

int WriteBackAnyResult(calls::LockedEdit& edit, int result, const char* notFound) {
    // Without a loaded document there is nothing to write, and the file keeps its content.
    if (!edit.Loaded()) return result;
    // This stands outside the try below, so a failed write reaches the caller instead of being
    // swallowed.
    edit.WriteBack();
    // The file is written: the call's result stands, with the record said
    // where memory allows.
    if (result != DIR_RESULT_SUCCESS) {
        try {
            // The root is checked first: in a document of another kind the device lookup fails
            // too, and "no device" would hide the real cause.
            if (!calls::RecordIfWrongRoot(edit.cursor(), edit.path(), "DEVICES",
                                          "device directory"))
                RecordEditResult(edit.path(), result, notFound);
        } catch (...) {
            frame::RecordResult(result);
        }
    }
    return result;
}

}  // namespace zevxmlul::directory
