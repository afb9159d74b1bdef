#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace zevxmlul::test {

// A folder of real files for the tool to work on.
class ToolTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return m_dir.file(name); }

    // Copies a file of the fixtures folder into the test's folder.
    std::string copyFixture(const std::string& name) const {
        const std::string target = path(name);
        writeFile(target, readFile(std::string(ZEVXMLUL_FIXTURES) + "/" + name));
        return target;
    }

    ToolRun run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        return m_tool.run(arguments, input);
    }
    ToolRun runThrough(const std::vector<std::string>& launcher,
                       const std::vector<std::string>& arguments) const {
        return m_tool.runThrough(launcher, arguments);
    }

private:
    TempDir m_dir;
    Tool m_tool;
};

}  // namespace zevxmlul::test
