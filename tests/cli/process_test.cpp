// The tool as a process among others: stopped by a signal in the middle of a
// large write it leaves the file whole and no temporary file (killed, at
// most one, gone after the next call); output it cannot write is a failure;
// a file-size limit fails the write with its message instead of killing the
// tool.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/file_lock.h"
#include "support/test_files.h"
#include "tool_fixture.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// The tool started with stdout and stderr sent to the given files; with
// fileSizeLimit set it may not write files past that many bytes.
pid_t startTool(const std::vector<std::string>& arguments, const std::string& out,
                const std::string& err, long fileSizeLimit = -1) {
    std::vector<std::string> words{ZEVXMLUL_TOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(120);
    if (fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(122);
}

// The exit status; 128 + the signal's number when a signal ended it.
int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int strayTemporaryFiles(const std::string& folder) {
    int stray = 0;
    std::string names = listFolder(folder);
    for (std::size_t at = names.find(".tmp"); at != std::string::npos;
         at = names.find(".tmp", at + 1))
        ++stray;
    return stray;
}

int deviceCount(const std::string& path) {
    CXmlCursor cursor;
    if (DIR_getXMLCode(path, cursor) != DIR_RESULT_SUCCESS) return -1;
    cursor.ClearPositions();
    if (!cursor.SeekElement("DEVICES") || !cursor.DescendIntoChild()) return 0;
    int count = cursor.ElementName() == "DEVICE" ? 1 : 0;
    while (cursor.SeekElement("DEVICE")) ++count;
    return count;
}

std::string directoryOf(int devices) {
    std::string text = "<?xml version=\"1.0\"?>\n<DEVICES>\n";
    for (int i = 0; i < devices; ++i)
        text += "  <DEVICE deviceType=\"printer\">\n    <DEVICEID>D" + std::to_string(i) +
                "</DEVICEID>\n    <NAME>device number " + std::to_string(i) +
                "</NAME>\n  </DEVICE>\n";
    return text + "</DEVICES>\n";
}

struct Stopping {
    const char* name;
    int signal;
};

void PrintTo(const Stopping& row, std::ostream* out) { *out << row.name; }

class StoppedWrite : public ToolTest, public ::testing::WithParamInterface<Stopping> {};

// Each round adds one device to a file of several megabytes and sends the
// signal at a random moment of the call. The call either finished (one
// device more) or did not (the old file); either way the file loads. SIGINT
// and SIGTERM end the tool with 130 and 143 and leave no temporary file.
// SIGKILL between naming the new content and renaming it over the file
// leaves that one temporary file, which the next call on the file removes.
TEST_P(StoppedWrite, LeavesTheFileWholeAndNothingBeside) {
    const Stopping& stopping = GetParam();
    const std::string target = path("big.xml");
    const int initial = 80000;
    writeFile(target, directoryOf(initial));
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::string out = path("out.txt");
    const std::string err = path("err.txt");

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(waitFor(startTool({"DIR_createDevice", target, "printer", "X", "timing"}, out, err)),
              0)
        << readFile(err);
    const auto callTime = std::chrono::steady_clock::now() - started;
    const auto callMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(callTime).count();

    std::mt19937 random(20261223u + static_cast<unsigned>(stopping.signal));
    std::uniform_int_distribution<long> moment(0, callMicroseconds + callMicroseconds / 5);
    int devices = initial + 1;
    int stoppedMidway = 0;
    int leftByKill = 0;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t tool = startTool(
            {"DIR_createDevice", target, "printer", "R" + std::to_string(round), "n"}, out, err);
        ASSERT_GT(tool, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(tool, stopping.signal);
        const int status = waitFor(tool);
        EXPECT_TRUE(status == 0 || status == 128 + stopping.signal)
            << "round " << round << ": " << status << "\n"
            << readFile(err);
        if (status != 0) ++stoppedMidway;

        const int count = deviceCount(target);
        ASSERT_TRUE(count == devices || count == devices + 1) << "round " << round << ": " << count;
        devices = count;
        if (stopping.signal != SIGKILL || strayTemporaryFiles(folder) == 0) {
            ASSERT_EQ(strayTemporaryFiles(folder), 0) << "round " << round << ":\n"
                                                      << listFolder(folder);
            continue;
        }
        ASSERT_EQ(strayTemporaryFiles(folder), 1) << "round " << round << ":\n"
                                                  << listFolder(folder);
        ++leftByKill;
        ASSERT_EQ(waitFor(startTool(
                      {"DIR_createDevice", target, "printer", "N" + std::to_string(round), "n"},
                      out, err)),
                  0)
            << readFile(err);
        ++devices;
        ASSERT_EQ(strayTemporaryFiles(folder), 0) << "round " << round << ", after the next call:\n"
                                                  << listFolder(folder);
    }
    RecordProperty("left_by_kill", leftByKill);
    RecordProperty("stopped_midway", stoppedMidway);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWrite,
                         ::testing::Values(Stopping{"Interrupt", SIGINT},
                                           Stopping{"Terminate", SIGTERM},
                                           Stopping{"Kill", SIGKILL}),
                         [](const auto& row) { return std::string(row.param.name); });

class LostOutput : public ToolTest {};

// stdout on a full device: what the command printed is lost, so the tool
// fails with a message on stderr.
TEST_F(LostOutput, IsAFailure) {
    const std::string directory = copyFixture("devices.xml");
    const std::string printList = path("printlist.xml");
    ASSERT_TRUE(PM_AddFiles(printList, CpmFile{"a.pdf", "2", "pdf"}));
    ASSERT_TRUE(PM_AddFiles(printList, CpmFile{"b.pdf", "1", "pdf"}));
    const std::vector<std::vector<std::string>> commands = {
        {"DIR_getXMLCode", directory},
        {"show", directory},
        {"--json", "DIR_getVersion", directory},
        {"SB_sortListBySequenceNum", "--from", printList},
    };
    const std::string err = path("err.txt");
    for (const auto& command : commands) {
        const int status = waitFor(startTool(command, "/dev/full", err));
        EXPECT_NE(status, 0) << command.front();
        EXPECT_NE(readFile(err).find("cannot write the output"), std::string::npos)
            << command.front() << ": " << readFile(err);
    }
}

// Under a file-size limit smaller than the new file, the write fails like
// any other: _com_error, its message, the old file kept, nothing beside it.
TEST_F(LostOutput, AFileSizeLimitFailsTheWriteWithItsMessage) {
    const std::string target = path("devices.xml");
    const std::string original = directoryOf(100);
    writeFile(target, original);
    const std::string err = path("err.txt");
    const int status = waitFor(
        startTool({"DIR_createDevice", target, "printer", "X", "n"}, path("out.txt"), err, 4096));
    EXPECT_EQ(status, 3) << readFile(err);
    EXPECT_NE(readFile(err).find(target), std::string::npos) << readFile(err);
    EXPECT_EQ(readFile(target), original);
    EXPECT_EQ(strayTemporaryFiles(target.substr(0, target.rfind('/'))), 0);
}

class ToolLockWait : public ToolTest {};

// Another process holds the file's writer lock: the tool waits as long as
// --lock-timeout says and then fails with the in-use message naming the file.
TEST_F(ToolLockWait, GivesUpAfterTheGivenSeconds) {
    const std::string target = copyFixture("devices.xml");
    const std::string before = readFile(target);
    const frame::FileLock otherWriter(target);
    const ToolRun got =
        run({"--lock-timeout", "0.2", "DIR_createDevice", target, "printer", "X", "n"});
    EXPECT_EQ(got.status, 3) << got;
    EXPECT_NE(got.err.find("in use"), std::string::npos) << got;
    EXPECT_NE(got.err.find(target), std::string::npos) << got;
    EXPECT_EQ(readFile(target), before);
}

// SIGINT or SIGTERM while the tool waits for a lock ends the wait and the
// tool at once, however long it was told to wait, with the file as it was.
TEST_F(ToolLockWait, ASignalEndsTheWait) {
    const std::string target = copyFixture("devices.xml");
    const std::string before = readFile(target);
    const frame::FileLock otherWriter(target);
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string err = path("err.txt");
        const pid_t tool =
            startTool({"--lock-timeout", "86400", "DIR_createDevice", target, "printer", "X", "n"},
                      path("out.txt"), err);
        // The tool is waiting by then (it starts in a few milliseconds).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(tool, signal), 0);
        const int status = waitFor(tool);
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(status, 128 + signal) << readFile(err);
        // Far below the day it was told to wait (the bound is for slow
        // machines; the benchmark-free figure is a few milliseconds).
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_EQ(readFile(target), before);
        EXPECT_EQ(strayTemporaryFiles(target.substr(0, target.rfind('/'))), 0);
    }
}

}  // namespace
}  // namespace zevxmlul::test
