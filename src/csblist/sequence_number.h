#pragma once

#include <cstdint>

#include "zevxmlul/types.h"

namespace zevxmlul::csblist {

// Reads a `sequence` attribute as a decimal number the way atoi does:
// leading white space, an optional sign, then digits up to the first other
// character; 0 when there are no digits. Values beyond the 32-bit range give
// the nearest limit instead of overflowing.
std::int32_t ParseSequenceNumber(const CString& text);

}  // namespace zevxmlul::csblist
