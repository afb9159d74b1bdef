#pragma once

// String forms of three exported plain-string functions. They are not
// exported themselves: ordinary C++ functions with the library's hidden
// default visibility.

#include "zevxmlul/types.h"

namespace zevxmlul {

int DIR_createStatus(CString xmlFilePath, CString deviceId, CString action);
int DIR_createSettingsWithSubmenu(CString xmlFilePath, CString deviceId, CString settingsId);
int DIR_createSubmenu(CString xmlFilePath, CString deviceId, CString parentSettingsId,
                      CString settingsId, CString action);

}  // namespace zevxmlul
