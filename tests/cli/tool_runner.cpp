// What a run of the tool gives, and the two ways to start one, on every
// platform; how a process is started is in tool_runner_posix.cpp and
// tool_runner_windows.cpp.

#include "tool_runner.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zevxmlul::test {

nlohmann::ordered_json ToolRun::json() const {
    try {
        return nlohmann::ordered_json::parse(out);
    } catch (const nlohmann::json::parse_error& error) {
        ADD_FAILURE() << "stdout is not JSON (" << error.what() << "):\n" << out;
        // A null value, after the failure has been recorded.
        return {};
    }
}

std::ostream& operator<<(std::ostream& os, const ToolRun& run) {
    return os << "exit " << run.status << "\n--- stdout\n" << run.out << "--- stderr\n" << run.err;
}

ToolRun Tool::run(const std::vector<std::string>& arguments, const std::string& input) const {
    return start({}, arguments, input);
}

ToolRun Tool::runThrough(const std::vector<std::string>& launcher,
                         const std::vector<std::string>& arguments) const {
    return start(launcher, arguments, "");
}

}  // namespace zevxmlul::test
