#pragma once

// The conversions between the C interface's arguments and the exports' types:
// the cursor handle, input strings and lists, and the outputs an entry fills.

#include <cstddef>

#include "capi/c_failure.h"
#include "zevxmlul/csblist.h"
#include "zevxmlul/xml_cursor.h"
#include "zevxmlul/zevxmlul_c.h"

struct zevxmlul_cursor {
    zevxmlul::CXmlCursor cursor;
};

namespace zevxmlul::capi {

inline int FromBool(bool result) { return result ? 1 : 0; }

// A null input string reads as "".
inline CString Str(const char* text) { return text != nullptr ? CString(text) : CString(); }

// Placed in a string output before an export runs: no document text can be
// it, since XML cannot carry the zero character, so an output still holding
// it afterwards is one the export left as it was.
CString Unset();

CsbFileList ToRecords(const zevxmlul_records* list, const char* what);
CStringList ToStrings(const char* const* texts, std::size_t count, const char* what);

// Outputs are emptied on entry and filled only once the export has returned,
// so that a failure value never comes with a half-made output.
void Clear(char** out) noexcept;
void Clear(zevxmlul_strings* out) noexcept;
void Clear(zevxmlul_records* out) noexcept;
// A value equal to Unset() leaves *out null.
void Put(char** out, const CString& value);
void Put(zevxmlul_strings* out, const CStringList& values);
void Put(zevxmlul_records* out, const CsbFileList& records);

template <class T>
T& Required(T* pointer, const char* what) {
    if (pointer == nullptr) throw NullArgument{what};
    return *pointer;
}

}  // namespace zevxmlul::capi
