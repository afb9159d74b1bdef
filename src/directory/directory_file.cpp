#include "directory/directory_file.h"

#include "frame/last_error.h"
#include "frame/wrong_document.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::directory {

int FinishEdit(frame::EditedFile& file, int result) {
    if (!file.Loaded()) return result;
    file.WriteBack();
    // The file is written: the call's result stands, with the record said
    // where memory allows.
    if (result != DIR_RESULT_SUCCESS) {
        try {
            frame::RecordIfWrongRoot(file.cursor(), file.path(), "DEVICES", "device directory");
        } catch (...) {
            frame::RecordResult(result);
        }
    }
    return result;
}

}  // namespace zevxmlul::directory
