#pragma once

#include "frame/edited_file.h"

namespace zevxmlul::directory {

// Ends a directory edit: a file that loaded is written back whatever the edit
// reported, and result is returned unchanged; a write that fails raises. A
// walk that raises writes nothing, so the file then stays as it was.
int FinishEdit(frame::EditedFile& file, int result);

}  // namespace zevxmlul::directory
