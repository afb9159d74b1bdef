/*
 * Saves a loaded file before examining a failed result, so the wrong-root check runs only after
 * the write has succeeded.
 */
#include "directory/directory_file.h"

#include "frame/wrong_document.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::directory {

int FinishEdit(frame::EditedFile& file, int result) {
    if (!file.Loaded()) return result;
    file.WriteBack();
    if (result != DIR_RESULT_SUCCESS)
        frame::RecordIfWrongRoot(file.cursor(), file.path(), "DEVICES", "device directory");
    return result;
}

}  // namespace zevxmlul::directory
