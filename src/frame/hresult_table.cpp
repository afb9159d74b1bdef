/*
 * Looks up the words and the error kind that belong to an HRESULT. Both public functions go
 * through one linear search of a constant table, so a code's meaning and kind come from the same
 * row. A code without a row gets a fallback row, so callers need no check for a missing entry. The
 * texts are string literals: nobody frees them, and they stay valid for as long as the library is
 * loaded.
 */
#include "frame/hresult_table.h"

namespace zevxmlul::frame {

namespace {

struct HResultRow {
    HRESULT hr;
    const char* meaning;
    ErrorKind kind;
};

// Messages have always called a code without a meaning of its own "error".
constexpr const char* kNoMeaning = "error";

// Every HRESULT the library gives a meaning or a kind: a new one gets its
// row here, and nowhere else.
constexpr HResultRow kHResults[] = {
    {E_POINTER, "invalid pointer: no document or no position", ErrorKind::Internal},
    {E_OUTOFMEMORY, "out of memory", ErrorKind::OutOfMemory},
    {E_INVALIDARG, "invalid argument", ErrorKind::BadArgument},
    {E_FAIL, "unspecified failure", ErrorKind::Internal},
    {E_ACCESSDENIED, "access denied", ErrorKind::NotReadable},
    {REGDB_E_CLASSNOTREG, "class not registered", ErrorKind::Internal},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "file not found", ErrorKind::FileMissing},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "path not found", ErrorKind::FileMissing},
    {HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), "write fault", ErrorKind::WriteFailed},
    {HRESULT_FROM_WIN32(ERROR_READ_FAULT), "read fault", ErrorKind::NotReadable},
    {HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), "sharing violation: the file is in use",
     ErrorKind::FileInUse},
    {HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL), "disk full", ErrorKind::WriteFailed},
    {HRESULT_FROM_WIN32(ERROR_DISK_FULL), "disk full", ErrorKind::WriteFailed},
    {HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), "file name too long", ErrorKind::BadArgument},
    {HRESULT_FROM_WIN32(ERROR_DIRECTORY), "not a file", ErrorKind::NotReadable},
    {HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
     "no Unicode translation: text is not valid UTF-8", ErrorKind::BadArgument},
    // Past a limit the library keeps against hostile input.
    {HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), kNoMeaning, ErrorKind::LimitExceeded},
};

// The search never compares against this row, so its S_OK is a filler. S_OK itself has no row in
// the table and therefore also comes back as "error" and Internal.
constexpr HResultRow kUnlisted{S_OK, kNoMeaning, ErrorKind::Internal};

// Rows are told apart by address, so a row is not held against itself. RowOf returns the first
// match, so a second row for a code would be silently ignored; the build stops instead.
constexpr bool EachCodeOnce() {
    for (const HResultRow& a : kHResults)
        for (const HResultRow& b : kHResults)
            if (&a != &b && a.hr == b.hr) return false;
    return true;
}
static_assert(EachCodeOnce(), "an HRESULT has two rows");

const HResultRow& RowOf(HRESULT hr) noexcept {
    for (const HResultRow& row : kHResults)
        if (row.hr == hr) return row;
    return kUnlisted;
}

}  // namespace

const char* MeaningOf(HRESULT hr) noexcept { return RowOf(hr).meaning; }

ErrorKind KindOf(HRESULT hr) noexcept { return RowOf(hr).kind; }

}  // namespace zevxmlul::frame
