#include "directory/directory_file.h"

#include <string>

#include "frame/last_error.h"
#include "frame/wrong_document.h"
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

int FinishEdit(frame::EditedFile& file, int result, const char* notFound) {
    if (!file.Loaded()) return result;
    file.WriteBack();
    // The file is written: the call's result stands, with the record said
    // where memory allows.
    if (result != DIR_RESULT_SUCCESS) {
        try {
            if (!frame::RecordIfWrongRoot(file.cursor(), file.path(), "DEVICES",
                                          "device directory"))
                RecordEditResult(file.path(), result, notFound);
        } catch (...) {
            frame::RecordResult(result);
        }
    }
    return result;
}

}  // namespace zevxmlul::directory
