#pragma once

#include <string>
#include <vector>

namespace zevxmlul::bench {

// A number through a printf pattern of one double.
std::string Format(const char* pattern, double value);
// Seconds as the result tables show them: "0.123 ms", "12.3 ms", "1.23 s".
std::string FormatSeconds(double seconds);
// A whole number with commas between its thousands: "20,000".
std::string Thousands(double value);
// The items of a comma-separated list: "1,2,4" gives "1", "2" and "4".
std::vector<std::string> CommaSeparated(const std::string& list);

}  // namespace zevxmlul::bench
