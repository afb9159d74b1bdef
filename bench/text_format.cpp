/*
 * Turns numbers into short display text, with fewer decimals as a time grows: 0.0123 s prints as
 * "12.3 ms".
 */
#include "text_format.h"

#include <cstdio>

namespace zevxmlul::bench {

std::string format(const char* pattern, double value) {
    char text[64];
    // Cuts longer results to 63 characters.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string formatSeconds(double seconds) {
    const double ms = seconds * 1e3;
    if (ms < 1.0) return format("%.3f ms", ms);
    if (ms < 10.0) return format("%.2f ms", ms);
    if (ms < 1000.0) return format("%.1f ms", ms);
    return format("%.2f s", seconds);
}

}  // namespace zevxmlul::bench
