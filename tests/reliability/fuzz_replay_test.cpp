// Replays every stored fuzz input (seed corpora and the regressions of fixed
// findings) through the fuzz targets' own logic, so that the ordinary suite
// catches a finding coming back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

namespace fs = std::filesystem;

// Not a std::exception, so that no handler inside a target takes it for an
// error of the library.
struct ReplayFinding {
    std::string what;
};

[[noreturn]] void throwFinding(const std::string& what) { throw ReplayFinding{what}; }

using Target = int (*)(const std::uint8_t*, std::size_t);

std::vector<std::string> storedInputs(const std::string& target) {
    std::vector<std::string> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(ZEVXMLUL_FUZZ_INPUTS) / kind / target;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void replay(const std::string& target, Target run) {
    const auto previous = fuzz::SetFindingHandler(&throwFinding);
    const std::vector<std::string> inputs = storedInputs(target);
    EXPECT_FALSE(inputs.empty()) << "no stored inputs for " << target;
    for (const std::string& path : inputs) {
        const std::string bytes = readFile(path);
        try {
            run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        } catch (const ReplayFinding& finding) {
            ADD_FAILURE() << path << ": " << finding.what;
        }
    }
    fuzz::SetFindingHandler(previous);
}

TEST(FuzzReplay, CursorInputs) { replay("fuzz_cursor", &fuzz::FuzzCursor); }
TEST(FuzzReplay, ProfileInputs) { replay("fuzz_profiles", &fuzz::FuzzProfiles); }
TEST(FuzzReplay, FamilyInputs) { replay("fuzz_families", &fuzz::FuzzFamilies); }
TEST(FuzzReplay, WriterInputs) { replay("fuzz_writer", &fuzz::FuzzWriter); }

}  // namespace
}  // namespace zevxmlul::test
