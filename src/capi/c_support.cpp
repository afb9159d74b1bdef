// Memory, cursor handles and the last-failure record of the C interface.

#include <cstdlib>
#include <new>

#include "capi/c_conversions.h"
#include "capi/c_failure.h"
#include "frame/error_kinds.h"
#include "zevxmlul/code_page.h"
#include "zevxmlul/directory.h"
#include "zevxmlul/document_cache.h"
#include "zevxmlul/last_error.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/profiles.h"
#include "zevxmlul/results.h"
#include "zevxmlul/version.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

// The C names of the result codes must keep the values of the C++ ones.
static_assert(ZEVXMLUL_DIR_RESULT_SUCCESS == DIR_RESULT_SUCCESS);
// The entries return the exports' codes without translating them, so a C caller compares a C++
// value with a C name. If the two drift apart, the build stops here.
static_assert(ZEVXMLUL_DIR_RESULT_NO_CONTAINER == DIR_RESULT_NO_CONTAINER);
static_assert(ZEVXMLUL_DIR_RESULT_FILE_NOT_LOADED == DIR_RESULT_FILE_NOT_LOADED);
static_assert(ZEVXMLUL_DIR_RESULT_NO_SUCH_DEVICE == DIR_RESULT_NO_SUCH_DEVICE);
static_assert(ZEVXMLUL_DIR_RESULT_NO_SUCH_SERVICE == DIR_RESULT_NO_SUCH_SERVICE);
static_assert(ZEVXMLUL_DIR_RESULT_DOCUMENT_NOT_LOADED == DIR_RESULT_DOCUMENT_NOT_LOADED);
static_assert(ZEVXMLUL_DIR_RESULT_ROOT_NOT_CREATED == DIR_RESULT_ROOT_NOT_CREATED);
static_assert(ZEVXMLUL_DIR_RESULT_DEVICE_NOT_WRITTEN == DIR_RESULT_DEVICE_NOT_WRITTEN);
static_assert(ZEVXMLUL_DIR_RESULT_SERVICE_NOT_WRITTEN == DIR_RESULT_SERVICE_NOT_WRITTEN);
static_assert(ZEVXMLUL_DIR_RESULT_ENTRY_NOT_WRITTEN == DIR_RESULT_ENTRY_NOT_WRITTEN);
static_assert(ZEVXMLUL_SB_RESULT_SUCCESS == SB_RESULT_SUCCESS);
static_assert(ZEVXMLUL_SB_RESULT_NOT_LOADED == SB_RESULT_NOT_LOADED);
static_assert(ZEVXMLUL_SB_RESULT_EMPTY_LIST == SB_RESULT_EMPTY_LIST);
static_assert(ZEVXMLUL_SB_RESULT_NO_FILE_NAME == SB_RESULT_NO_FILE_NAME);
static_assert(ZEVXMLUL_SJP_RESULT_SUCCESS == SJP_RESULT_SUCCESS);
static_assert(ZEVXMLUL_SJP_RESULT_FAILED == SJP_RESULT_FAILED);
static_assert(ZEVXMLUL_SJP_RESULT_LIST_NOT_LOADED == SJP_RESULT_LIST_NOT_LOADED);
static_assert(ZEVXMLUL_SJP_RESULT_NOT_LOADED == SJP_RESULT_NOT_LOADED);
static_assert(ZEVXMLUL_SJP_RESULT_NO_SUCH_PROFILE == SJP_RESULT_NO_SUCH_PROFILE);
static_assert(ZEVXMLUL_SJP_RESULT_ELEMENT_EXISTS == SJP_RESULT_ELEMENT_EXISTS);
static_assert(ZEVXMLUL_SJP_RESULT_INTERNAL_NAME_TAKEN == SJP_RESULT_INTERNAL_NAME_TAKEN);
// zevxmlul_SJP_NextDestination copies the status in and out as a plain int, so these names must
// agree in both directions.
static_assert(ZEVXMLUL_SJP_STATUS_FIRST == SJP_STATUS_FIRST);
static_assert(ZEVXMLUL_SJP_STATUS_NOT_LOADED == SJP_STATUS_NOT_LOADED);
static_assert(ZEVXMLUL_SJP_STATUS_LAST == SJP_STATUS_LAST);
static_assert(ZEVXMLUL_SJP_STATUS_UNKNOWN == SJP_STATUS_UNKNOWN);
static_assert(ZEVXMLUL_DEFAULT_LOCK_TIMEOUT_MS == kDefaultLockTimeoutMilliseconds);
static_assert(ZEVXMLUL_DEFAULT_DOCUMENT_CACHE_LIMIT == kDefaultDocumentCacheLimit);
// The C names of the kinds mirror ErrorKind, value by value.
#define ZEVXMLUL_CHECK_C_KIND(kind, name, cValue)                \
    static_assert((cValue) == static_cast<int>(ErrorKind::kind), \
                  #cValue " differs from ErrorKind::" #kind);
// Expands to one static_assert for each kind in the list. The agreement matters because
// ReadLastFailure casts the kind to int and KindName casts an int back.
ZEVXMLUL_FOR_EACH_ERROR_KIND(ZEVXMLUL_CHECK_C_KIND)
#undef ZEVXMLUL_CHECK_C_KIND

extern "C" {

// Only for memory from the malloc family, so never for a cursor handle, which is made with new.
// Null does nothing.
void zevxmlul_free(void* text) { std::free(text); }

// Frees what the list holds but not the struct, which is the caller's. The reset at the end makes
// a second call harmless: the count is 0, so the loop does not run, and freeing a null array does
// nothing.
void zevxmlul_strings_free(zevxmlul_strings* list) {
    if (list == nullptr) return;
    // The texts go before the array, since the array holds the only pointers to them.
    for (std::size_t i = 0; i < list->count; ++i) std::free(list->items[i]);
    std::free(list->items);
    *list = zevxmlul_strings{0, nullptr};
}

// Each record owns two texts. A list the caller built from literals or its own buffers must not
// come here, as both would be passed to free.
void zevxmlul_records_free(zevxmlul_records* list) {
    if (list == nullptr) return;
    for (std::size_t i = 0; i < list->count; ++i) {
        std::free(list->items[i].fileName);
        std::free(list->items[i].fileType);
    }
    std::free(list->items);
    *list = zevxmlul_records{0, nullptr};
}

// Returns null on failure, with the reason left in the thread's failure record.
zevxmlul_cursor* zevxmlul_cursor_create(void) {
    zevxmlul_cursor* made = nullptr;
    // Guarded's value is dropped because this entry returns a pointer: when new throws, made
    // simply stays null. The 1 in the body is there only because Guarded needs an int.
    Guarded(nullptr, [&] {
        made = new zevxmlul_cursor;
        return 1;
    });
    return made;
}

// Matches the new in zevxmlul_cursor_create and zevxmlul_SJP_LoadXMLFile. Deleting null does
// nothing, but a handle must not be freed twice.
void zevxmlul_cursor_free(zevxmlul_cursor* cursor) { delete cursor; }

// Returns 1 with the text, which the caller frees. A null cursor gives ZEVXMLUL_C_NULL_ARGUMENT
// and leaves *textOut null.
int zevxmlul_cursor_text(zevxmlul_cursor* cursor, char** textOut) {
    Clear(textOut);
    return Guarded(nullptr, [&] {
        const CString text = Required(cursor, "the cursor").cursor.DocumentText();
        Put(textOut, text);
        return 1;
    });
}

// Kept out of Guarded, which would clear the very record to be read. The file and message filled
// in point into that record and are not copies, so the caller must not free them and must copy
// them before the next entry on this thread.
void zevxmlul_last_error(zevxmlul_error* error) {
    if (error != nullptr) ReadLastFailure(*error);
}

const char* zevxmlul_last_error_message(void) { return LastFailureMessage(); }

void zevxmlul_clear_last_error(void) { ClearLastFailure(); }

const char* zevxmlul_error_kind_name(int kind) { return KindName(kind); }

// Runs in Guarded, so a call also clears the last failure. The name goes on as it is, null
// included.
int zevxmlul_set_code_page(const char* name) {
    return Guarded(nullptr, [&] { return FromBool(SetCodePage(name)); });
}

const char* zevxmlul_code_page(void) {
    // Its first call sets up the process's code page, which allocates.
    try {
        // Not in Guarded, so asking for the name leaves an earlier failure readable.
        return CodePage();
    } catch (...) {
        // An exception must not cross into C, so "" stands for a failure. It is a literal and
        // needs no memory.
        return "";
    }
}

void zevxmlul_set_lock_timeout(int milliseconds) { SetLockTimeout(milliseconds); }

int zevxmlul_lock_timeout(void) { return LockTimeout(); }

void zevxmlul_cancel_lock_waits(void) { CancelLockWaits(); }

void zevxmlul_resume_lock_waits(void) { ResumeLockWaits(); }

void zevxmlul_set_lock_wait_check(int (*check)(void)) { SetLockWaitCheck(check); }

void zevxmlul_set_document_cache_limit(size_t bytes) { SetDocumentCacheLimit(bytes); }

size_t zevxmlul_document_cache_limit(void) { return DocumentCacheLimit(); }

size_t zevxmlul_default_document_cache_limit(void) { return DefaultDocumentCacheLimit(); }

// All seven numbers come from one call, taken once into now.
zevxmlul_cache_counts zevxmlul_document_cache_counts(void) {
    const DocumentCacheCounts now = CurrentDocumentCacheCounts();
    // Filled by position, so this order must follow the fields of the C struct. Reordering them
    // there alone would put counts under the wrong names.
    return zevxmlul_cache_counts{now.reused, now.parsed,    now.notKept,      now.dropped,
                                 now.stale,  now.heldBytes, now.heldDocuments};
}

const char* zevxmlul_version(void) { return Version(); }

// The number alone is not enough: the DIR_, SB_ and SJP_ exports have separate sets of codes, so
// the export's name goes with it.
const char* zevxmlul_result_text(const char* exportName, int result) {
    return ResultText(exportName, result);
}

}  // extern "C"
