#pragma once

#include "calls/locked_edit.h"

namespace zevxmlul::directory {

// Ends a directory edit: a file that loaded is written back whatever the edit
// reported, and result is returned unchanged, with why recorded when it is a
// failure (notFound: the reason of DIR_RESULT_NO_SUCH_DEVICE); a write that
// fails raises. A walk that raises writes nothing, so the file then stays as
// it was.
int WriteBackAnyResult(calls::LockedEdit& edit, int result,
                       const char* notFound = "no device has that DEVICEID");

}  // namespace zevxmlul::directory
