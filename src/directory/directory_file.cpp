#include "directory/directory_file.h"

namespace zevxmlul::directory {

int FinishEdit(frame::EditedFile& file, int result) {
    if (file.Loaded()) file.WriteBack();
    return result;
}

}  // namespace zevxmlul::directory
