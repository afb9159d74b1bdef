#pragma once

// PM_: print lists. Each function returns true for success.

#include "zevxmlul/types.h"

namespace zevxmlul {

// One named parameter with its flags; empty fields are not written.
struct CpmParameter {
    CString name;
    CString value;
    CStringList flags;
};

// One file entry; fileName must not be empty, the others may be.
struct CpmFile {
    CString fileName;
    CString sequence;
    CString fileType;
};

extern "C" {

ZEVXMLUL_API bool PM_AddParameter(CString xmlFilePath, const CpmParameter& parameter);
ZEVXMLUL_API bool PM_AddFiles(CString xmlFilePath, const CpmFile& file);
ZEVXMLUL_API bool PM_GetFileList(CString xmlFilePath, CStringList& fileNames);

}  // extern "C"

}  // namespace zevxmlul
