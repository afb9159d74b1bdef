/*
 * Number and list formatting shared by the benchmark reports; the formatters build on Format,
 * which cuts its text at 63 characters.
 */
#include "text_format.h"

#include <cstddef>
#include <cstdio>
#include <sstream>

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

std::string Thousands(double value) {
    std::string digits = Format("%.0f", value);
    const std::size_t start = digits[0] == '-' ? 1 : 0;
    // Works from the right, so inserted commas do not move the positions still to come: 1234567
    // becomes 1234,567, then 1,234,567.
    for (int i = static_cast<int>(digits.size()) - 3; i > static_cast<int>(start); i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

// "1,,2" keeps an empty middle item; an empty list gives none.
std::vector<std::string> CommaSeparated(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream stream(list);
    for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
    return items;
}

}  // namespace zevxmlul::bench
