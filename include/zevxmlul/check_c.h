#ifndef ZEVXMLUL_CHECK_C_H
#define ZEVXMLUL_CHECK_C_H

/// @file
/// CheckFile in the C interface: the findings of one file as plain C data.
/// The conventions of zevxmlul_c.h hold here too.

#include <stddef.h>

#include "zevxmlul/export.h"
#include "zevxmlul/zevxmlul_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Severities of zevxmlul_finding.severity (CheckSeverity). */
#define ZEVXMLUL_CHECK_WARNING 1  ///< carried along or changed by the next write
#define ZEVXMLUL_CHECK_ERROR 2    ///< an export will miss, misread or refuse it

/* Formats of zevxmlul_findings.format (CheckedFormat). */
#define ZEVXMLUL_FORMAT_NOT_LOADED 0  ///< the file did not load
#define ZEVXMLUL_FORMAT_DIRECTORY 1   ///< root DEVICES or VERSION
#define ZEVXMLUL_FORMAT_PRINT_LIST 2  ///< root printlist
#define ZEVXMLUL_FORMAT_PROFILES 3    ///< root MASTER.DESTINATION.XML.FILE
#define ZEVXMLUL_FORMAT_OTHER 4       ///< any other root

/// One finding of zevxmlul_check_file.
typedef struct zevxmlul_finding {
    int severity;              ///< ZEVXMLUL_CHECK_WARNING or ZEVXMLUL_CHECK_ERROR
    char* code;                ///< the rule's stable name, "duplicate-device-id"
    char* file;                ///< the path as given
    int line;                  ///< 1-based line
    int column;                ///< 1-based column, in bytes
    char* message;             ///< what an export will do with it, in the code page
    zevxmlul_strings exports;  ///< the exports it affects, by name
} zevxmlul_finding;

/// The findings of one file; items is null when count is 0.
typedef struct zevxmlul_findings {
    int format;               ///< ZEVXMLUL_FORMAT_*
    size_t count;             ///< how many findings
    zevxmlul_finding* items;  ///< in the order of the file
} zevxmlul_findings;

/// Checks one file as CheckFile does (zevxmlul/check.h): read-only, no lock,
/// the file never changed.
/// @param[in]  path the file; null reads as a missing file
/// @param[out] out  set on entry to no findings, then filled; free it with
///                  zevxmlul_findings_free. Must not be null.
/// @return how many findings are errors (0 for a file without errors), or
///         ZEVXMLUL_C_NULL_ARGUMENT when out is null, or ZEVXMLUL_C_RAISED
///         when memory ran out (out then holds no findings).
/// Thread rule: any thread, any number at once.
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_check_file(const char* path, zevxmlul_findings* out);

/// Frees the findings of zevxmlul_check_file and sets them to none; null is
/// ignored.
/// @param[in,out] findings the findings to free, or null
/// Thread rule: any thread; not with another use of the same findings.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_findings_free(zevxmlul_findings* findings);

#ifdef __cplusplus
}
#endif

#endif
