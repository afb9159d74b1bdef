#pragma once

// Numbers on the command line and in record lines, read by the tool itself,
// so that a word that is not one gets the tool's own message.

#include <cstdint>
#include <optional>
#include <string>

namespace zevxmlul::tool {

// A signed 32-bit integer in decimal, with an optional sign; nothing when
// the word is anything else (empty, other characters, out of range).
std::optional<std::int32_t> ReadInteger32(const std::string& word);

// `word` as a signed 32-bit integer; raises UsageError
// "NAME takes a 32-bit integer, not "WORD"" when it is not one.
std::int32_t IntegerArgument(const std::string& word, const std::string& name);

// `word` as a decimal number from 0 to `largest` (digits with at most one
// point); raises UsageError "NAME takes a number of UNIT from 0 to LARGEST,
// not "WORD"" when it is not one.
double AmountArgument(const std::string& word, const std::string& name, const char* unit,
                      double largest);

}  // namespace zevxmlul::tool
