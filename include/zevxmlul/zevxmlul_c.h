#ifndef ZEVXMLUL_ZEVXMLUL_C_H
#define ZEVXMLUL_ZEVXMLUL_C_H

/// @file
/// The C interface: every export of the four families as a plain C function,
/// for C programs and for other languages through their foreign-function
/// interface. No C++ exception leaves any of these functions. This header
/// holds what they share (results, kinds, types, memory, the last failure,
/// settings) and includes the functions of each family from its own header
/// (directory_c.h, printlist_c.h, csblist_c.h, profiles_c.h).
///
/// Conventions, for every function below unless its block says otherwise:
/// - Strings are zero-terminated, in the code page chosen with
///   zevxmlul_set_code_page; unless one is chosen, UTF-8 on Linux and the
///   process's ANSI code page on Windows (as for every other 8-bit string
///   there). A null input string reads as "".
/// - Each function returns the int result of the export it stands for
///   (true is 1, false is 0), or ZEVXMLUL_C_RAISED when the library raised
///   (the last-failure record then holds the HRESULT, the file and why), or
///   ZEVXMLUL_C_NULL_ARGUMENT when a pointer it cannot do without is null.
/// - Outputs are allocated by the library and set on entry: a string output
///   to NULL, a list output to an empty list. A string output stays NULL
///   where the export leaves its output as it was, and on any failure value
///   below -999. The caller frees a string with zevxmlul_free and a list with
///   zevxmlul_strings_free or zevxmlul_records_free. A null output pointer
///   means the caller does not want that output.
/// - Input lists are only read; the caller owns them.
/// - Thread rule: as for the exports. Calls may run at once on any threads
///   (writers of one file wait for each other); a cursor handle is used by
///   one thread at a time. The last-failure record is per thread.

#include <stddef.h>
#include <stdint.h>

#include "zevxmlul/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// The library raised (a DOM failure, a refused argument, a failed write):
/// zevxmlul_last_error tells the HRESULT and why. No family uses this value.
#define ZEVXMLUL_C_RAISED (-1000)
/// A pointer argument that the function cannot do without (a cursor handle,
/// the status of zevxmlul_SJP_NextDestination, the items of a non-empty
/// input list) is null. Nothing was read or written.
#define ZEVXMLUL_C_NULL_ARGUMENT (-1001)

/* Result codes of the exports, under the names of the C++ headers. */
#define ZEVXMLUL_DIR_RESULT_SUCCESS 1                 ///< DIR_: success
#define ZEVXMLUL_DIR_RESULT_NO_CONTAINER (-1)         ///< DIR_: no element to hold the new entry
#define ZEVXMLUL_DIR_RESULT_FILE_NOT_LOADED (-2)      ///< DIR_createDevice: the file did not load
#define ZEVXMLUL_DIR_RESULT_NO_SUCH_DEVICE (-3)       ///< DIR_: no device has the identifier
#define ZEVXMLUL_DIR_RESULT_NO_SUCH_SERVICE (-4)      ///< DIR_: the device has no such service
#define ZEVXMLUL_DIR_RESULT_DOCUMENT_NOT_LOADED (-5)  ///< DIR_getXMLCode: the file did not load
#define ZEVXMLUL_DIR_RESULT_ROOT_NOT_CREATED (-8)     ///< DIR_createVersionAndDevices: no root made
#define ZEVXMLUL_DIR_RESULT_DEVICE_NOT_WRITTEN (-9)   ///< DIR_: a step of writing a device failed
#define ZEVXMLUL_DIR_RESULT_SERVICE_NOT_WRITTEN (-10)  ///< DIR_: a step of writing a service failed
#define ZEVXMLUL_DIR_RESULT_ENTRY_NOT_WRITTEN (-11)    ///< DIR_: writing a setting or status failed
#define ZEVXMLUL_SB_RESULT_SUCCESS 1                   ///< SB_: success
#define ZEVXMLUL_SB_RESULT_NOT_LOADED (-5)             ///< SB_: the print list did not load
#define ZEVXMLUL_SB_RESULT_EMPTY_LIST (-6)      ///< SB_: the list is empty where records are needed
#define ZEVXMLUL_SB_RESULT_NO_FILE_NAME (-7)    ///< SB_: no record with the number has a file name
#define ZEVXMLUL_SJP_RESULT_SUCCESS 1           ///< SJP_: success
#define ZEVXMLUL_SJP_RESULT_FAILED 0            ///< SJP_: empty argument, no profile, failed step
#define ZEVXMLUL_SJP_RESULT_LIST_NOT_LOADED 2   ///< SJP_GetAllDestinationsFromFile: no load
#define ZEVXMLUL_SJP_RESULT_NOT_LOADED 33       ///< SJP_ editing: the file did not load
#define ZEVXMLUL_SJP_RESULT_NO_SUCH_PROFILE 77  ///< SJP_: no profile has the InternalName
#define ZEVXMLUL_SJP_RESULT_ELEMENT_EXISTS 88   ///< SJP_AddNewProfile: the profile element exists
#define ZEVXMLUL_SJP_RESULT_INTERNAL_NAME_TAKEN 99  ///< SJP_: the InternalName is taken

/* Kinds of failure in zevxmlul_error.kind. */
#define ZEVXMLUL_ERROR_NONE 0               ///< nothing failed
#define ZEVXMLUL_ERROR_FILE_MISSING 1       ///< the file or its folder does not exist
#define ZEVXMLUL_ERROR_NOT_READABLE 2       ///< the file exists but cannot be read
#define ZEVXMLUL_ERROR_NOT_WELL_FORMED 3    ///< the file is not well-formed XML
#define ZEVXMLUL_ERROR_WRONG_DOCUMENT 4     ///< the file is XML of another shape
#define ZEVXMLUL_ERROR_BAD_ARGUMENT 5       ///< an argument was refused
#define ZEVXMLUL_ERROR_WRITE_FAILED 6       ///< the file could not be written
#define ZEVXMLUL_ERROR_FILE_IN_USE 7        ///< another writer holds the file
#define ZEVXMLUL_ERROR_CONVERSION_FAILED 8  ///< text could not be converted (not UTF-8)
#define ZEVXMLUL_ERROR_INTERNAL 9           ///< a fault of the library
#define ZEVXMLUL_ERROR_NOT_FOUND 10         ///< what the call looks for is not there
#define ZEVXMLUL_ERROR_EMPTY 11             ///< no entries where the call needs some
#define ZEVXMLUL_ERROR_LIMIT_EXCEEDED 12    ///< the document goes past a limit of the library
#define ZEVXMLUL_ERROR_OUT_OF_MEMORY 13     ///< memory ran out; the file is as it was

/* Status words of zevxmlul_SJP_NextDestination. */
#define ZEVXMLUL_SJP_STATUS_FIRST 44       ///< in: return the first profile
#define ZEVXMLUL_SJP_STATUS_NOT_LOADED 33  ///< out: the file did not load
#define ZEVXMLUL_SJP_STATUS_LAST 55        ///< out: no profile after the current one
#define ZEVXMLUL_SJP_STATUS_UNKNOWN 66     ///< out: no profile has the current name

/// An XML cursor: one loaded document. Made by zevxmlul_cursor_create or
/// zevxmlul_SJP_LoadXMLFile, freed by zevxmlul_cursor_free.
typedef struct zevxmlul_cursor zevxmlul_cursor;

/// A list of strings. items holds count zero-terminated strings followed by
/// a null pointer; items is null when count is 0.
typedef struct zevxmlul_strings {
    size_t count;  ///< how many strings
    char** items;  ///< the strings, then a null pointer; null when count is 0
} zevxmlul_strings;

/// One file record of a print list.
typedef struct zevxmlul_record {
    int32_t sequenceNum;  ///< the file's sequence number
    char* fileName;       ///< the file's name
    char* fileType;       ///< the file's type
} zevxmlul_record;

/// A list of file records; items is null when count is 0. As an input, the
/// caller may build it from memory of its own (null names read as "").
typedef struct zevxmlul_records {
    size_t count;            ///< how many records
    zevxmlul_record* items;  ///< the records; null when count is 0
} zevxmlul_records;

/// This thread's last failure, as zevxmlul_last_error reads it.
typedef struct zevxmlul_error {
    int kind;             ///< ZEVXMLUL_ERROR_*; ZEVXMLUL_ERROR_NONE when nothing failed
    int32_t hresult;      ///< the HRESULT raised or derived; 0 when none applies
    int result;           ///< the result the failing call returned
    const char* file;     ///< the file concerned ("" when none)
    int line;             ///< line in that file (0 when unknown)
    int column;           ///< column in that line (0 when unknown)
    const char* message;  ///< what failed and why ("" when nothing failed)
} zevxmlul_error;

/* ---- Memory, cursors and the last failure ---- */

/// Frees a string that the library allocated; null is ignored.
/// @param[in] text a string output of this interface, or null
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_free(void* text);

/// Frees every string of a list that the library filled and empties it.
/// @param[in,out] list a list output of this interface, or null
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_strings_free(zevxmlul_strings* list);

/// Frees every record of a list that the library filled and empties it.
/// @param[in,out] list a record list output of this interface, or null
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_records_free(zevxmlul_records* list);

/// Makes a cursor without a document, to pass to zevxmlul_DIR_getXMLCode.
/// @return the new cursor, or null when memory ran out (the last-failure
///         record then says so)
ZEVXMLUL_API zevxmlul_cursor* ZEVXMLUL_CALL zevxmlul_cursor_create(void);

/// Frees a cursor and the document it holds; null is ignored.
/// @param[in] cursor a cursor of zevxmlul_cursor_create or
///            zevxmlul_SJP_LoadXMLFile, or null
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_cursor_free(zevxmlul_cursor* cursor);

/// Writes the cursor's document as XML text.
/// @param[in] cursor the cursor
/// @param[out] textOut the document text; "" when the cursor holds no document
/// @retval 1 success
/// @retval ZEVXMLUL_C_NULL_ARGUMENT cursor is null
/// @retval ZEVXMLUL_C_RAISED the document could not be written as text
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_cursor_text(zevxmlul_cursor* cursor, char** textOut);

/// Reads this thread's last failure. The functions that stand for exports,
/// zevxmlul_cursor_create, zevxmlul_cursor_text and zevxmlul_set_code_page
/// start by clearing the record, so after one of them it describes that
/// call alone.
/// @param[out] error filled in; its strings stay valid until this thread's
///             next call into the library. Null is ignored.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_last_error(zevxmlul_error* error);

/// This thread's last failure in "file:line:column: reason" form.
/// @return the message, "" when nothing failed; valid until this thread's
///         next call into the library
ZEVXMLUL_API const char* ZEVXMLUL_CALL zevxmlul_last_error_message(void);

/// Forgets this thread's last failure.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_clear_last_error(void);

/// Names a kind of failure: "file-missing", "not-well-formed" and so on.
/// @param[in] kind a ZEVXMLUL_ERROR_* value
/// @return a static string; "unknown" for a value that is no kind
ZEVXMLUL_API const char* ZEVXMLUL_CALL zevxmlul_error_kind_name(int kind);

/// Gives the meaning of a value an export returned, in words.
/// @param[in] exportName the export's name, such as "DIR_removeDevice"
/// @param[in] result the value it returned (1 and 0 for true and false)
/// @return a static string, never to be freed; null when the export is
///         unknown or never returns result
ZEVXMLUL_API const char* ZEVXMLUL_CALL zevxmlul_result_text(const char* exportName, int result);

/// Gives the version of the loaded library.
/// @return "MAJOR.MINOR.PATCH" as a static string, never to be freed
ZEVXMLUL_API const char* ZEVXMLUL_CALL zevxmlul_version(void);

/* ---- Settings of the whole process ---- */

/// Chooses the code page of every string this interface takes or gives.
/// Documents on disk stay UTF-8; paths stay bytes on Linux and are read in
/// the code page on Windows. See SetCodePage.
/// @param[in] name an encoding name such as "windows-1252", case-insensitive
/// @retval 1 the code page is now name
/// @retval 0 name is null or unknown; the previous code page is kept and the
///         last-failure record says why
/// @retval ZEVXMLUL_C_RAISED the library raised
/// Thread rule: set it once at start-up, before other threads call in.
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_set_code_page(const char* name);

/// Names the code page chosen with zevxmlul_set_code_page.
/// @return the name; until zevxmlul_set_code_page chooses another, the
///         default: "UTF-8" on Linux, the process's ANSI code page on Windows
///         ("windows-1252" on a western system, else "CP<number>"); valid for
///         the life of the process; "" when memory ran out on the first call
ZEVXMLUL_API const char* ZEVXMLUL_CALL zevxmlul_code_page(void);

/// The lock wait that applies until zevxmlul_set_lock_timeout is called.
#define ZEVXMLUL_DEFAULT_LOCK_TIMEOUT_MS 10000

/// Sets how long a writing call waits for another writer of the same file
/// before it gives up with ZEVXMLUL_C_RAISED (kind ZEVXMLUL_ERROR_FILE_IN_USE),
/// leaving the file as it was. See SetLockTimeout.
/// @param[in] milliseconds the longest wait; 0 gives up at once, a negative
///            value waits without limit
/// Thread rule: the whole process; any thread at any time.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_set_lock_timeout(int milliseconds);

/// The lock wait that writing calls use now, in milliseconds.
/// @return the value last set, or ZEVXMLUL_DEFAULT_LOCK_TIMEOUT_MS
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_lock_timeout(void);

/// Makes every lock wait of the process fail at once, now and until
/// zevxmlul_resume_lock_waits: the waiting call returns ZEVXMLUL_C_RAISED
/// with kind ZEVXMLUL_ERROR_FILE_IN_USE and hresult E_ABORT (0x80004004),
/// its file as it was. Calls that hold their lock already finish.
/// Thread rule: async-signal-safe; any thread, or a signal handler.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_cancel_lock_waits(void);

/// Lets lock waits wait again after zevxmlul_cancel_lock_waits.
/// Thread rule: any thread.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_resume_lock_waits(void);

/// Sets a function that waiting calls ask, on their own thread, about every
/// 20 ms of a lock wait whether to give up (nonzero: that wait fails as
/// cancelled); NULL asks nothing. The function must not call the library.
/// @param[in] check the function, or NULL
/// Thread rule: the whole process; any thread.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_set_lock_wait_check(int(ZEVXMLUL_CALL* check)(void));

/// The least default cache bound, 64 MB; see
/// zevxmlul_default_document_cache_limit.
#define ZEVXMLUL_DEFAULT_DOCUMENT_CACHE_LIMIT ((size_t)64 << 20)

/// The cache bound that applies until zevxmlul_set_document_cache_limit is
/// called. See DefaultDocumentCacheLimit.
/// @return a 32nd of the machine's physical memory, at least
///         ZEVXMLUL_DEFAULT_DOCUMENT_CACHE_LIMIT, at most 256 MB in a 32-bit
///         process
/// Thread rule: any thread.
ZEVXMLUL_API size_t ZEVXMLUL_CALL zevxmlul_default_document_cache_limit(void);

/// Sets how many bytes of parsed documents the per-process cache may hold,
/// or turns it off. See SetDocumentCacheLimit.
/// @param[in] bytes the bound, in bytes of memory (ten per byte of file); 0
///            turns the cache off and empties it
/// Thread rule: the whole process; any thread at any time.
ZEVXMLUL_API void ZEVXMLUL_CALL zevxmlul_set_document_cache_limit(size_t bytes);

/// The bound the document cache works to now.
/// @return the bytes last set, zevxmlul_default_document_cache_limit() when
///         never set, 0 when the cache is off
ZEVXMLUL_API size_t ZEVXMLUL_CALL zevxmlul_document_cache_limit(void);

/// What the document cache has done since the process started, and what it
/// holds; the fields are those of DocumentCacheCounts.
typedef struct zevxmlul_cache_counts {
    uint64_t reused;        ///< calls whose document came from the cache
    uint64_t parsed;        ///< calls that parsed their file, the cache on
    uint64_t not_kept;      ///< documents a call ended with, not kept
    uint64_t dropped;       ///< documents of unchanged files let go
    uint64_t stale;         ///< documents let go because their file changed
    size_t held_bytes;      ///< bytes held now, as counted against the bound
    size_t held_documents;  ///< documents held now
} zevxmlul_cache_counts;

/// Reads the document cache's counts.
/// @return the counts now; all 0 in a process that never had the cache on
/// Thread rule: any thread.
ZEVXMLUL_API zevxmlul_cache_counts ZEVXMLUL_CALL zevxmlul_document_cache_counts(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The exports of the four families, one header each; every host that
   includes this header has them all. */
#include "zevxmlul/csblist_c.h"
#include "zevxmlul/directory_c.h"
#include "zevxmlul/printlist_c.h"
#include "zevxmlul/profiles_c.h"

#endif /* ZEVXMLUL_ZEVXMLUL_C_H */
