#include "text_format.h"

#include <cstdio>

namespace zevxmlul::bench {

std::string Format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string FormatSeconds(double seconds) {
    const double ms = seconds * 1e3;
    if (ms < 1.0) return Format("%.3f ms", ms);
    if (ms < 10.0) return Format("%.2f ms", ms);
    if (ms < 1000.0) return Format("%.1f ms", ms);
    return Format("%.2f s", seconds);
}

}  // namespace zevxmlul::bench
