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

/// What kind of failure the last failing call of this thread met. Each kind's
/// name (ErrorKindName) is the one written after it here; the C interface
/// mirrors the values as ZEVXMLUL_ERROR_*, and the Python package and the
/// tool read the names from the library.
enum class ErrorKind : int {
    None = 0,          ///< "none": no failure recorded (or cleared since).
    FileMissing,       ///< "file-missing": the file, or a folder on its path, does not exist.
    NotReadable,       ///< "not-readable": the file is there but cannot be read: permission, a
                       ///< folder, a read error.
    NotWellFormed,     ///< "not-well-formed": the file or text is not well-formed XML (libxml2
                       ///< met a fatal error); line and column say where.
    WrongDocument,     ///< "wrong-document": well-formed XML, but not the document expected
                       ///< (another root, no list).
    BadArgument,       ///< "bad-argument": an argument the call refuses: text not valid in the
                       ///< code page, a name XML refuses.
    WriteFailed,       ///< "write-failed": the file could not be written: disk full, read-only,
                       ///< permission.
    FileInUse,         ///< "file-in-use": another writer held the file longer than the lock
                       ///< timeout.
    ConversionFailed,  ///< "conversion-failed": a profile text file could not be converted;
                       ///< line and column say where.
    Internal,          ///< "internal": a missing document or position, another failure of the
                       ///< library.
    NotFound,          ///< "not-found": what the call looks for is not in the document (no such
                       ///< profile, no file entry of that number).
    Empty,             ///< "empty": a list or document holds no entries where the call needs some.
    LimitExceeded,     ///< "limit-exceeded": the document is well-formed but goes past a limit
                       ///< the library keeps against hostile input (attributes per element,
                       ///< declared defaults, ID attributes or choices), or holds what the
                       ///< library cannot keep as written (an undeclared entity in an attribute
                       ///< value); line says where. The call is refused and the file left as it is.
    OutOfMemory,       ///< "out-of-memory": memory ran out during the call (E_OUTOFMEMORY); says
                       ///< nothing about the file, which the call left as it was.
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
ZEVXMLUL_API const ErrorRecord& LastError() noexcept;

/// Returns the last failure of the calling thread as one line of text.
///
/// The form is the one compilers use: "file:line:column: reason", with the
/// parts that are unknown left out ("file: reason", "reason").
/// @return A zero-terminated UTF-8 string, "" when nothing is recorded.
/// Thread rule: per thread, like LastError(); the pointer is valid until the
/// thread's next failure or ClearLastError().
ZEVXMLUL_API const char* LastErrorMessage() noexcept;

/// Forgets the calling thread's last failure.
///
/// Thread rule: touches only the calling thread's record.
ZEVXMLUL_API void ClearLastError() noexcept;

/// Returns a short fixed name for a kind of failure.
///
/// @param[in] kind The kind to name.
/// @return The name written beside the kind in ErrorKind ("none",
///         "file-missing", ...), or "unknown" for a value that is no kind.
/// Thread rule: any thread; the string is static.
ZEVXMLUL_API const char* ErrorKindName(ErrorKind kind) noexcept;

}  // namespace zevxmlul

#pragma pop_macro("HRESULT")
#pragma pop_macro("S_OK")
