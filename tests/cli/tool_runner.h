#pragma once

// Runs the zevxmlul tool as a process, with a given standard input, and
// collects its exit status and both output streams.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/test_files.h"

namespace zevxmlul::test {

struct ToolRun {
    int status = -1;  // the exit status; 128 + the signal number when killed
    std::string out;
    std::string err;

    // stdout parsed as JSON; fails the test when it is not.
    nlohmann::ordered_json json() const;
};

// Prints the command, status and streams when an expectation fails.
std::ostream& operator<<(std::ostream& os, const ToolRun& run);

class Tool {
public:
    // Standard input, when not given, is an empty file.
    ToolRun run(const std::vector<std::string>& arguments, const std::string& input = "") const;
    // The tool started through a launcher: its words come first, then the
    // tool's path and the arguments ({"setpriv", ...}, {"bash", "-c", ...}).
    ToolRun runThrough(const std::vector<std::string>& launcher,
                       const std::vector<std::string>& arguments) const;

private:
    ToolRun start(const std::vector<std::string>& launcher,
                  const std::vector<std::string>& arguments, const std::string& input) const;

    TempDir m_streams;  // the files that stand in for the three streams
};

}  // namespace zevxmlul::test
