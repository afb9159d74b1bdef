#include "csblist/sequence_number.h"

#include <limits>

namespace zevxmlul::csblist {

namespace {

// White space as the C locale defines it, whatever locale the host set.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t ParseSequenceNumber(const CString& text) {
    const char* next = text.c_str();
    while (IsSpace(*next)) ++next;

    bool negative = false;
    if (*next == '+' || *next == '-') negative = *next++ == '-';

    // The magnitude stops growing at the limit of its sign; 64 bits hold
    // any value below that limit times ten plus a digit.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; IsDigit(*next) && magnitude < limit; ++next) magnitude = magnitude * 10 + (*next - '0');
    if (magnitude > limit) magnitude = limit;

    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace zevxmlul::csblist
