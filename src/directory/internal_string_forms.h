#pragma once

// The string forms behind three exported plain-string functions
// (DIR_createStatus2, DIR_createSettingsWithSubmenu2, DIR_createSubmenu2),
// which have no exported string form of their own. Each is defined beside
// its plain-string form (status_actions.cpp, settings.cpp).

#include "zevxmlul/types.h"

namespace zevxmlul::directory {

int CreateStatus(CString xmlFilePath, CString deviceId, CString action);
int CreateSettingsWithSubmenu(CString xmlFilePath, CString deviceId, CString settingsId);
int CreateSubmenu(CString xmlFilePath, CString deviceId, CString parentSettingsId,
                  CString settingsId, CString action);

}  // namespace zevxmlul::directory
