#include "capi/c_conversions.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "capi/c_failure.h"

namespace zevxmlul::capi {

namespace {

// Copies size() + 1 bytes so the terminator goes along: "abc" takes four bytes.
char* Copy(const CString& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Zero filling matters: slots not yet filled hold null when a partial list is freed.
template <class T>
T* AllocateArray(std::size_t count) {
    auto* items = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (items == nullptr) throw std::bad_alloc();
    return items;
}

}  // namespace

// One zero character, so its length of 1 sets it apart from "".
CString Unset() { return CString(1, '\0'); }

CsbFileList ToRecords(const zevxmlul_records* list, const char* what) {
    CsbFileList records;
    // Tested before items, so {0, nullptr} is a valid empty list while {2, nullptr} throws.
    if (list == nullptr || list->count == 0) return records;
    if (list->items == nullptr) throw NullArgument{what};
    records.reserve(list->count);
    for (std::size_t i = 0; i < list->count; ++i) {
        CsbFile record;
        record.SetFileName(Str(list->items[i].fileName));
        record.SetFileType(Str(list->items[i].fileType));
        record.sequenceNum = list->items[i].sequenceNum;
        records.push_back(std::move(record));
    }
    return records;
}

CStringList ToStrings(const char* const* texts, std::size_t count, const char* what) {
    CStringList list;
    if (count == 0) return list;
    if (texts == nullptr) throw NullArgument{what};
    for (std::size_t i = 0; i < count; ++i) list.push_back(Str(texts[i]));
    return list;
}

void Clear(char** out) noexcept {
    if (out != nullptr) *out = nullptr;
}

void Clear(zevxmlul_strings* out) noexcept {
    if (out != nullptr) *out = zevxmlul_strings{0, nullptr};
}

void Clear(zevxmlul_records* out) noexcept {
    if (out != nullptr) *out = zevxmlul_records{0, nullptr};
}

// An empty value still gets a one-byte allocation, so the caller can tell "" from null.
void Put(char** out, const CString& value) {
    if (out != nullptr && value != Unset()) *out = Copy(value);
}

void Put(zevxmlul_strings* out, const CStringList& values) {
    if (out == nullptr || values.empty()) return;
    // The extra slot stays null and ends the array: two values give three slots.
    zevxmlul_strings list{0, AllocateArray<char*>(values.size() + 1)};
    try {
        for (const CString& value : values) list.items[list.count++] = Copy(value);
    } catch (...) {
        zevxmlul_strings_free(&list);
        throw;
    }
    *out = list;
}

void Put(zevxmlul_records* out, const CsbFileList& records) {
    if (out == nullptr || records.empty()) return;
    zevxmlul_records list{0, AllocateArray<zevxmlul_record>(records.size())};
    try {
        for (const CsbFile& record : records) {
            // Counted before its strings are copied, so if fileType fails in the second record,
            // count is already 2 and the cleanup covers that record's fileName.
            zevxmlul_record& item = list.items[list.count++];
            item.sequenceNum = record.sequenceNum;
            item.fileName = Copy(record.GetFileName());
            item.fileType = Copy(record.GetFileType());
        }
    } catch (...) {
        zevxmlul_records_free(&list);
        throw;
    }
    *out = list;
}

}  // namespace zevxmlul::capi
