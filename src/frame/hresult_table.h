#pragma once

#include "zevxmlul/last_error.h"
#include "zevxmlul/types.h"

namespace zevxmlul::frame {

// What the library tells of an HRESULT it raises or records: the meaning
// that a raised error's message writes after the code, and the kind of
// failure the code stands for when nothing more is known. Both read the one
// table in hresult_table.cpp; a code the library does not raise has the
// meaning "error" and the kind Internal.
const char* MeaningOf(HRESULT hr) noexcept;
ErrorKind KindOf(HRESULT hr) noexcept;

}  // namespace zevxmlul::frame
