#pragma once

#include <string>

#include "zevxmlul/export.h"
#include "zevxmlul/types.h"

// The COM names this header uses are set aside while it declares, as in
// zevxmlul/types.h, so that a host's macros of them change nothing here.
#pragma push_macro("HRESULT")
#undef HRESULT
#pragma push_macro("S_OK")
#undef S_OK

namespace zevxmlul {

/// What kind of failure the last failing call of this thread met.
enum class ErrorKind : int {
    None = 0,       ///< No failure recorded (or cleared since).
    FileMissing,    ///< The file, or a folder on its path, does not exist.
    NotReadable,    ///< The file is there but cannot be read: permission, a folder, a read error.
    NotWellFormed,  ///< The file or text is not well-formed XML; line and column say where.
    WrongDocument,  ///< Well-formed XML, but not the document expected (another root, no list).
    BadArgument,    ///< An argument the call refuses: text not valid in the code page, a name XML
                    ///< refuses.
    WriteFailed,    ///< The file could not be written: disk full, read-only, permission.
    FileInUse,      ///< Another writer held the file longer than the lock timeout.
    ConversionFailed,  ///< A profile text file could not be converted; line and column say where.
    Internal,  ///< Out of memory, a missing document or position, another failure of the library.
};

/// The last failure met on one thread.
struct ErrorRecord {
    ErrorKind kind = ErrorKind::None;  ///< What went wrong.
    HRESULT hr = S_OK;                 ///< The HRESULT raised or derived, S_OK when none applies.
    int result = 0;                    ///< The export's result code when it returned one, else 0.
    std::string file;                  ///< The file the failure is about, empty when none.
    int line = 0;                      ///< 1-based line in that file, 0 when unknown.
    int column = 0;                    ///< 1-based column (bytes) in that line, 0 when unknown.
    std::string message;               ///< The reason, in plain words, without file or position.
};

/// Returns the last failure recorded on the calling thread.
///
/// Every exported function and cursor operation that fails (raises
/// _com_error, returns a failure result, or does not load its file) records
/// here why; a call that succeeds leaves the record as it was, so clear it
/// with ClearLastError() before a call to tell whether that call failed.
/// @return The record; kind is ErrorKind::None when nothing has failed since
///         the thread started or last cleared it.
/// Thread rule: each thread has its own record. The reference stays valid for
/// the life of the thread; its content changes with the thread's next failure.
ZEVXMLUL_API const ErrorRecord& ZEVXMLUL_CALL LastError() noexcept;

/// Returns the last failure of the calling thread as one line of text.
///
/// The form is the one compilers use: "file:line:column: reason", with the
/// parts that are unknown left out ("file: reason", "reason").
/// @return A zero-terminated UTF-8 string, "" when nothing is recorded.
/// Thread rule: per thread, like LastError(); the pointer is valid until the
/// thread's next failure or ClearLastError().
ZEVXMLUL_API const char* ZEVXMLUL_CALL LastErrorMessage() noexcept;

/// Forgets the calling thread's last failure.
///
/// Thread rule: touches only the calling thread's record.
ZEVXMLUL_API void ZEVXMLUL_CALL ClearLastError() noexcept;

/// Returns a short fixed name for a kind of failure.
///
/// @param[in] kind The kind to name.
/// @return "none", "file-missing", "not-readable", "not-well-formed",
///         "wrong-document", "bad-argument", "write-failed", "file-in-use",
///         "conversion-failed", "internal", or "unknown" for any other value.
/// Thread rule: any thread; the string is static.
ZEVXMLUL_API const char* ZEVXMLUL_CALL ErrorKindName(ErrorKind kind) noexcept;

}  // namespace zevxmlul

#pragma pop_macro("HRESULT")
#pragma pop_macro("S_OK")
