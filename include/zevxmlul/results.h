#pragma once

// What each result of an export means, in words, for callers that print or
// log it. The texts are the ones the zevxmlul tool shows.

#include <cstddef>

#include "zevxmlul/export.h"

namespace zevxmlul {

/// One outcome an export can give, with its meaning in words.
struct ResultMeaning {
    /// The value returned: a result code, or 1 for true and 0 for false. For
    /// SJP_LoadXMLFile, which returns nothing, 1 stands for a stored handle and
    /// 0 for a null one.
    int result;
    /// The outcome as the tool writes it: "1", "-3", "true", "false", or a
    /// false result told apart by an output, such as "false, status 55".
    const char* outcome;
    /// What the outcome means, one short sentence without a final stop.
    const char* text;
};

/// Gives the meaning of a value an export returned.
///
/// @param[in] exportName the export's name, such as "SB_getFilegivenSeq";
///                       null or unknown gives null.
/// @param[in] result     the value it returned; for the exports that return
///                       bool, 1 for true and 0 for false.
/// @return the meaning as a static zero-terminated string, never to be freed;
///         null when the export is unknown or never returns `result`. Where an
///         output tells false results apart (SJP_NextDestination's status,
///         the value lookups' valueOut), the text names every case.
/// Thread-safe.
ZEVXMLUL_API const char* ZEVXMLUL_CALL ResultText(const char* exportName, int result) noexcept;

/// Lists every outcome an export can give, the plain ones before those that
/// an output tells apart.
///
/// @param[in]  exportName the export's name; null or unknown gives null.
/// @param[out] count      receives the number of entries (0 when null is
///                        returned); may be null.
/// @return a static array of `*count` entries, never to be freed; null when
///         the export is unknown. Thread-safe.
ZEVXMLUL_API const ResultMeaning* ZEVXMLUL_CALL ResultMeanings(const char* exportName,
                                                               std::size_t* count) noexcept;

}  // namespace zevxmlul
