/*
 * Formats an HRESULT as 0x followed by eight zero-padded upper-case hexadecimal digits.
 */
#include "support/com_errors.h"

#include <cstdio>

namespace zevxmlul::test {

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace zevxmlul::test
