#pragma once

#include <string_view>

#include "zevxmlul/types.h"

namespace zevxmlul::calls {

// Strings reach the cursor, and paths the file system, as zero-terminated
// text. A zero byte inside one would cut it short there: a value stored cut
// short but compared whole (a second profile under a name already taken, a
// device that its own identifier never finds), a path naming another file.
// Exports refuse such strings first, before they load or touch any file, by
// raising _com_error(E_INVALIDARG).
void RefuseZeroByte(std::string_view text, const char* what = "an argument");
void RefuseZeroByte(const CStringList& texts);

template <class... Texts>
void RefuseZeroBytes(const Texts&... texts) {
    (RefuseZeroByte(texts), ...);
}

}  // namespace zevxmlul::calls
