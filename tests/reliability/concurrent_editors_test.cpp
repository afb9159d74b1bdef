// Several writers and readers on one file at once. Updates may be lost (the
// later write wins, callers serialise edits of one file), but no caller ever
// sees a half-written file: every load succeeds, and the file always loads.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

constexpr int kCallsPerThread = 60;

// Two writer threads and one reader thread in this process; the number of
// calls that did not succeed.
int editConcurrently(const std::string& path, int process) {
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    auto writer = [&](int thread) {
        for (int i = 0; i < kCallsPerThread; ++i) {
            const std::string id = "P" + std::to_string(process) + "T" + std::to_string(thread) + "N" + std::to_string(i);
            if (DIR_createDevice(path, "printer", id, "n", "") != 1) ++failures;
        }
    };
    std::thread reader([&] {
        while (writing) {
            CXmlCursor cursor;
            if (DIR_getXMLCode(path, cursor) != 1) ++failures;
        }
    });
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    first.join();
    second.join();
    writing = false;
    reader.join();
    return failures;
}

TEST(ConcurrentEditors, EveryLoadSucceedsAndTheFileStaysWellFormed) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), 1);

    std::vector<pid_t> children;
    for (int process = 1; process <= 2; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(editConcurrently(path, process) == 0 ? 0 : 1);
        children.push_back(child);
    }
    const int failuresHere = editConcurrently(path, 0);

    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child saw a failed call: " << status;
    }
    EXPECT_EQ(failuresHere, 0);

    ASSERT_TRUE(loads(path));
    const int count = deviceCount(path);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 3 * 2 * kCallsPerThread);
    std::istringstream ids(deviceIds(path));
    std::set<std::string> seen;
    for (std::string id; ids >> id;) EXPECT_TRUE(seen.insert(id).second) << "device " << id << " twice";
    EXPECT_EQ(strayTemporaryFiles(folder.path()), 0);
}

}  // namespace
}  // namespace zevxmlul::test
