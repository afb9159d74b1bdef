// A writer killed with SIGKILL at random moments, while it adds entries one
// call after another, never leaves a file that fails to load or lacks an
// entry whose call had returned. Each family that adds to a file is run: the
// directory, the print list (which would quietly start a new list over a
// file that no longer loads) and the destination profiles. The temporary
// file a writer killed just before its rename leaves is removed by the next
// writer of that file.
//
// POSIX only ("posix" label): it forks writers and kills them with SIGKILL.
// Windows runs its counterpart, a writer killed with TerminateProcess, in
// tests/windows/processes_test.cpp.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

using Entries = std::vector<std::string>;

struct Adder {
    const char* name;
    bool (*start)(const std::string& path);       // makes the file the adds go to
    bool (*add)(const std::string& path, int n);  // adds entry n
    Entries (*entries)(const std::string& path);  // the added entries, oldest first
};

void PrintTo(const Adder& adder, std::ostream* out) { *out << adder.name; }

std::string numbered(const char* stem, int n) { return stem + std::to_string(n); }

Entries words(const std::string& text) {
    std::istringstream in(text);
    Entries all;
    for (std::string word; in >> word;) all.push_back(word);
    return all;
}

Entries listed(const CStringList& names) { return Entries(names.begin(), names.end()); }

const Adder kAdders[] = {
    {"Devices", [](const std::string& p) { return DIR_createVersionAndDevices(p, "") == 1; },
     [](const std::string& p, int n) {
         return DIR_createDevice(p, "printer", numbered("D", n), numbered("device ", n), "") ==
                DIR_RESULT_SUCCESS;
     },
     [](const std::string& p) { return words(deviceIds(p)); }},
    {"PrintListFiles",
     [](const std::string& p) {
         return PM_AddParameter(p, CpmParameter{"copies", "1", {}});
     },
     [](const std::string& p, int n) {
         return PM_AddFiles(p, CpmFile{numbered("D", n), std::to_string(n), "pdf"});
     },
     [](const std::string& p) {
         CStringList names;
         return PM_GetFileList(p, names) ? listed(names) : Entries{"(not read)"};
     }},
    // Each new profile goes right after the first one, so the file lists the
    // first profile and then the added ones newest first.
    {"Profiles",
     [](const std::string& p) {
         return SJP_AddNewProfile2NewXMLFile(p, "First", "d", "1", "FIRST", "k", "m", "c", "t");
     },
     [](const std::string& p, int n) {
         return SJP_AddNewProfile(p, numbered("P", n), "d", "1", numbered("D", n), "k", "m", "c",
                                  "t") == SJP_RESULT_SUCCESS;
     },
     [](const std::string& p) {
         CStringList names;
         if (SJP_GetAllDestinationsFromFile(names, p) != SJP_RESULT_SUCCESS || names.empty() ||
             names.front() != "FIRST")
             return Entries{"(not read)"};
         Entries added(std::next(names.begin()), names.end());
         std::reverse(added.begin(), added.end());
         return added;
     }},
};

Entries entriesUpTo(int count) {
    Entries all;
    for (int n = 0; n < count; ++n) all.push_back(numbered("D", n));
    return all;
}

// Child: adds entries first, first+1, ... and reports each finished call
// through the pipe, until it is killed.
[[noreturn]] void addForever(const Adder& adder, const std::string& path, int first, int report) {
    for (int n = first;; ++n) {
        if (!adder.add(path, n)) ::_exit(3);
        if (::write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
}

// The last number the child reported, or -1.
int lastReported(int channel) {
    int last = -1;
    int n;
    while (::read(channel, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
    return last;
}

class KilledWriter : public ::testing::TestWithParam<Adder> {};

TEST_P(KilledWriter, FileHoldsEveryFinishedCall) {
    const Adder& adder = GetParam();
    TempDir folder;
    const std::string path = folder.file("target.xml");
    ASSERT_TRUE(adder.start(path));

    constexpr int kRounds = 30;
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> pause(1000, 30000);  // microseconds
    int entries = 0;
    int reportedCalls = 0;
    int strayFiles = 0;
    for (int round = 0; round < kRounds; ++round) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            addForever(adder, path, entries, channel[1]);
        }
        ::close(channel[1]);
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        const int last = lastReported(channel[0]);
        ::close(channel[0]);
        if (last >= 0) reportedCalls += last - entries + 1;

        ASSERT_TRUE(loads(path)) << "round " << round;
        const Entries found = adder.entries(path);
        const int count = static_cast<int>(found.size());
        // Every reported call is in the file; the call that was running may
        // have finished its write just before the kill.
        const int finished = last >= 0 ? last + 1 : entries;
        EXPECT_GE(count, finished) << "round " << round;
        EXPECT_LE(count, finished + 1) << "round " << round;
        ASSERT_EQ(found, entriesUpTo(count)) << "round " << round;
        // What a killed writer left is removed by the next writer.
        strayFiles += strayTemporaryFiles(folder.path());
        entries = count;
    }
    ASSERT_TRUE(adder.add(path, entries));
    RecordProperty("finished_calls", reportedCalls);
    RecordProperty("kills_during_a_write", strayFiles);
    EXPECT_GT(reportedCalls, 0) << "no writer got a call done before it was killed";
    // New content has no name until just before its rename where the file
    // system allows that, so only a writer killed between those two steps,
    // or one on a file system without unnamed files, leaves a temporary
    // file behind: at most one per kill, and the next call removes it.
    EXPECT_LE(strayFiles, kRounds);
    EXPECT_EQ(listFolder(folder.path()), "target.xml\n");
}

// The next writer of a file, holding its lock, removes the temporary file a
// dead writer of that file left, found by its name; nothing else.
TEST(LeftoverTemporaries, TheNextWriterRemovesThatOfItsFileOnly) {
    TempDir folder;
    const std::string path = folder.file("target.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    struct Leftover {
        std::string name;
        bool removed;
    };
    const std::vector<Leftover> leftovers = {
        {".target.xml.tmp", true},
        {".other.xml.tmp", false},                // another file's
        {"target.xml.tmp", false},                // not a temporary name
        {".target.xml.tmp-123-0123abcd", false},  // not a name this writer makes
    };
    for (const Leftover& leftover : leftovers) writeFile(folder.file(leftover.name), "left");

    ASSERT_EQ(DIR_createDevice(path, "printer", "D1", "first", ""), DIR_RESULT_SUCCESS);
    for (const Leftover& leftover : leftovers)
        EXPECT_EQ(std::filesystem::exists(folder.file(leftover.name)), !leftover.removed)
            << leftover.name;
    EXPECT_EQ(deviceCount(path), 1);
}

INSTANTIATE_TEST_SUITE_P(Families, KilledWriter, ::testing::ValuesIn(kAdders),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zevxmlul::test
