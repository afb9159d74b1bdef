/*
 * Reads a number as a whole word or not at all: integers go through from_chars, amounts through a
 * character check and then strtod. The two Argument functions turn a refusal into a UsageError
 * that quotes the word.
 */
#include "numbers.h"

#include <charconv>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "errors.h"

namespace zevxmlul::tool {

namespace {

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

// Stricter than strtod, which would also take signs, exponents, hex, "inf" and "nan". ".5" and
// "5." pass; "." fails for want of a digit.
bool IsDecimal(const std::string& word) {
    int points = 0;
    int digits = 0;
    for (char c : word) {
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

// Drops trailing zeros, so a limit of 2.5 reads "2.5" where std::to_string would give "2.500000".
std::string AsWritten(double value) {
    std::ostringstream text;
    text << std::setprecision(15) << value;
    return text.str();
}

}  // namespace

std::optional<std::int32_t> ReadInteger32(const std::string& word) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (first != last && *first == '+') ++first;  // from_chars takes only '-'
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // end != last refuses "12x", of which from_chars reads just the 12.
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

std::int32_t IntegerArgument(const std::string& word, const std::string& name) {
    if (const std::optional<std::int32_t> value = ReadInteger32(word)) return *value;
    throw UsageError(name + " takes a 32-bit integer, not " + Quoted(word));
}

double AmountArgument(const std::string& word, const std::string& name, const char* unit,
                      double largest) {
    if (IsDecimal(word)) {
        const double value = std::strtod(word.c_str(), nullptr);
        // Digits too many for a double become infinity and fail here too.
        if (value <= largest) return value;
    }
    throw UsageError(name + " takes a number of " + unit + " from 0 to " + AsWritten(largest) +
                     ", not " + Quoted(word));
}

}  // namespace zevxmlul::tool
