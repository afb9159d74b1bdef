// PM_ exports as C functions.

#include "capi/c_conversions.h"
#include "capi/c_failure.h"
#include "zevxmlul/printlist.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

extern "C" {

// Lets C callers run the PM_ exports: loose arguments are gathered into the struct or list an
// export takes, and its bool comes back as 1 or 0. The gathering happens inside Guarded, so a
// throw while copying texts is recorded like one from the export.
int zevxmlul_PM_AddParameter(const char* xmlFilePath, const char* name, const char* value,
                             const char* const* flags, size_t flagCount) {
    return Guarded(xmlFilePath, [&] {
        const CpmParameter parameter{Str(name), Str(value),
                                     ToStrings(flags, flagCount, "the flags")};
        return FromBool(PM_AddParameter(Str(xmlFilePath), parameter));
    });
}

int zevxmlul_PM_AddFiles(const char* xmlFilePath, const char* fileName, const char* sequence,
                         const char* fileType) {
    return Guarded(xmlFilePath, [&] {
        const CpmFile file{Str(fileName), Str(sequence), Str(fileType)};
        return FromBool(PM_AddFiles(Str(xmlFilePath), file));
    });
}

int zevxmlul_PM_GetFileList(const char* xmlFilePath, zevxmlul_strings* fileNames) {
    // Emptied before the guard, so a throw leaves the caller an empty list.
    Clear(fileNames);
    return Guarded(xmlFilePath, [&] {
        CStringList names;
        const bool result = PM_GetFileList(Str(xmlFilePath), names);
        // Runs whatever the result is, so names gathered before a false still reach the caller.
        Put(fileNames, names);
        return FromBool(result);
    });
}

}  // extern "C"
