// Memory, cursor handles and the last-failure record of the C interface.

#include <cstdlib>
#include <new>

#include "capi/c_calls.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

extern "C" {

void zevxmlul_free(void* text) { std::free(text); }

void zevxmlul_strings_free(zevxmlul_strings* list) {
    if (list == nullptr) return;
    for (std::size_t i = 0; i < list->count; ++i) std::free(list->items[i]);
    std::free(list->items);
    *list = zevxmlul_strings{0, nullptr};
}

void zevxmlul_records_free(zevxmlul_records* list) {
    if (list == nullptr) return;
    for (std::size_t i = 0; i < list->count; ++i) {
        std::free(list->items[i].fileName);
        std::free(list->items[i].fileType);
    }
    std::free(list->items);
    *list = zevxmlul_records{0, nullptr};
}

zevxmlul_cursor* zevxmlul_cursor_create(void) {
    zevxmlul_cursor* made = nullptr;
    Guarded(nullptr, [&] {
        made = new zevxmlul_cursor;
        return 1;
    });
    return made;
}

void zevxmlul_cursor_free(zevxmlul_cursor* cursor) { delete cursor; }

int zevxmlul_cursor_text(zevxmlul_cursor* cursor, char** textOut) {
    Clear(textOut);
    return Guarded(nullptr, [&] {
        const CString text = Required(cursor, "the cursor").cursor.DocumentText();
        Put(textOut, text);
        return 1;
    });
}

void zevxmlul_last_error(zevxmlul_error* error) {
    if (error != nullptr) ReadLastFailure(*error);
}

const char* zevxmlul_last_error_message(void) { return LastFailureMessage(); }

void zevxmlul_clear_last_error(void) { ClearLastFailure(); }

const char* zevxmlul_error_kind_name(int kind) { return KindName(kind); }

}  // extern "C"
