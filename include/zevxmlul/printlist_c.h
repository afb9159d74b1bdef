#ifndef ZEVXMLUL_PRINTLIST_C_H
#define ZEVXMLUL_PRINTLIST_C_H

/// @file
/// The PM_ exports (print lists) in the C interface. The conventions of
/// zevxmlul_c.h hold here too; zevxmlul_c.h includes this header.

#include "zevxmlul/export.h"
#include "zevxmlul/zevxmlul_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- PM_: print lists (1 for true, 0 for false) ---- */

/// Adds a named parameter with its flags. See PM_AddParameter.
/// @param[in] xmlFilePath the print list, created when missing
/// @param[in] name the parameter's name
/// @param[in] value its value
/// @param[in] flags flagCount flag names; may be null when flagCount is 0
/// @param[in] flagCount how many flags
/// @return 1 or 0 as the export returns true or false,
///         ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_PM_AddParameter(const char* xmlFilePath, const char* name,
                                                        const char* value, const char* const* flags,
                                                        size_t flagCount);

/// Adds a file entry. See PM_AddFiles.
/// @param[in] xmlFilePath the print list, created when missing
/// @param[in] fileName the file's name, not empty
/// @param[in] sequence its sequence number as text, may be ""
/// @param[in] fileType its type, may be ""
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_PM_AddFiles(const char* xmlFilePath, const char* fileName,
                                                    const char* sequence, const char* fileType);

/// Lists the file names of a print list. See PM_GetFileList.
/// @param[in] xmlFilePath the print list
/// @param[out] fileNames the names in file order
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_PM_GetFileList(const char* xmlFilePath,
                                                       zevxmlul_strings* fileNames);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZEVXMLUL_PRINTLIST_C_H */
