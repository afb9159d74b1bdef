#pragma once

#include <stdexcept>
#include <string>

namespace zevxmlul::tool {

// Exit statuses of the tool.
constexpr int kExitSuccess = 0;   // the export reported success
constexpr int kExitResult = 1;    // the export reported another result
constexpr int kExitUsage = 2;     // the command line or its input is wrong
constexpr int kExitComError = 3;  // the library raised _com_error, or memory ran out
constexpr int kExitInternal = 4;  // the tool itself failed

// A command line or command input that the tool cannot use.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A step the tool takes before the export itself (reading --from) reported a
// failure; the message says which and why.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zevxmlul::tool
