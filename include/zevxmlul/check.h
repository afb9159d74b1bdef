#pragma once

/// @file
/// CheckFile: reads one file the way the exports do and reports what in it an
/// export will meet with a surprise: an identifier that hides another, an
/// entry no lookup reaches, a value that reads as something else, an element
/// no export reads. Not one of the 39 exports.

#include <vector>

#include "zevxmlul/export.h"
#include "zevxmlul/types.h"

namespace zevxmlul {

/// Which of the formats a checked file is, told by its root element.
enum class CheckedFormat : int {
    NotLoaded = 0,  ///< The file did not load: missing, unreadable or not well-formed.
    Directory = 1,  ///< Root DEVICES, or VERSION (a versioned directory): the DIR_ family.
    PrintList = 2,  ///< Root printlist: the PM_ and SB_ families.
    Profiles = 3,   ///< Root MASTER.DESTINATION.XML.FILE: the SJP_ family.
    Other = 4,      ///< Well-formed XML with any other root.
};

/// How much a finding matters.
enum class CheckSeverity : int {
    Warning = 1,  ///< Carried along or changed by the next write; no export misreads it.
    Error = 2,    ///< An export will miss, misread or refuse this part of the file.
};

/// One thing the check found.
struct CheckFinding {
    CheckSeverity severity = CheckSeverity::Warning;  ///< How much it matters.
    CString code;     ///< A stable short name of the rule, such as "duplicate-device-id".
    CString file;     ///< The path as given to CheckFile().
    int line = 0;     ///< 1-based line of the element or attribute it is about (1 for the file).
    int column = 0;   ///< 1-based column, in bytes of that line (UTF-8 for a UTF-16 file).
    CString message;  ///< What an export will do with it, in one sentence, in the code page.
    CStringList exports;  ///< The exports it affects, by name; empty when it affects none.
};

/// What CheckFile() found in one file.
struct CheckReport {
    CheckedFormat format = CheckedFormat::NotLoaded;  ///< The format the root tells.
    std::vector<CheckFinding> findings;  ///< In the order of the file; empty for a clean file.

    /// Whether any finding is an error.
    /// @return true when at least one finding has CheckSeverity::Error.
    /// Thread rule: as for any const object.
    bool HasErrors() const noexcept {
        for (const CheckFinding& finding : findings)
            if (finding.severity == CheckSeverity::Error) return true;
        return false;
    }
};

/// Checks one file against every rule the exports follow.
///
/// The file is read once, read-only, and parsed by the same loader with the
/// same limits as every export's call (never from the document cache, never
/// resolving an external entity or fetching anything); no writer's lock is
/// taken and the file is never changed. The root tells the format; the tree
/// is held to that format's XML Schema (the one installed under
/// share/zevxmlul/schemas/, built into the library; libxml2 validates every
/// file that a walk of the tree cannot show to follow it exactly) and to the
/// rules no schema can state: identifiers as the lookups compare them, where
/// the lookups and walks look, values as the readers convert them.
///
/// A file that does not load gives one error finding ("missing-file",
/// "unreadable-file" or "not-well-formed", with the parser's line and column;
/// "limit-exceeded" for a well-formed file past one of the library's limits,
/// which every export refuses) and CheckedFormat::NotLoaded. A file of
/// another root gives one warning, "unknown-format".
/// @param[in] path the file; null reads as a missing file.
/// @return the format and the findings, in the order of the file.
/// @throws _com_error E_OUTOFMEMORY when memory runs out, with LastError()
///         saying so (kind out-of-memory, the file): no verdict on the file.
///         Nothing else is raised, whatever the file holds, and otherwise
///         LastError() is not changed.
/// Thread rule: any number of checks may run at once on any threads, also
/// beside exports that write the same file (the check then sees the whole old
/// or the whole new file).
ZEVXMLUL_API CheckReport ZEVXMLUL_CALL CheckFile(const char* path);

/// Names a format as the tool and the JSON output write it: "not-loaded",
/// "directory", "print-list", "profiles", "other".
/// @param[in] format the format to name.
/// @return a static string; "other" for a value outside the enumeration.
/// Thread rule: any thread.
ZEVXMLUL_API const char* ZEVXMLUL_CALL CheckedFormatName(CheckedFormat format) noexcept;

/// Names a severity: "warning" or "error".
/// @param[in] severity the severity to name.
/// @return a static string.
/// Thread rule: any thread.
ZEVXMLUL_API const char* ZEVXMLUL_CALL CheckSeverityName(CheckSeverity severity) noexcept;

}  // namespace zevxmlul
