// Writers in several processes, each with several threads, add distinct
// entries to one file at the same time. Every call succeeds and every entry
// is kept: writers of one file take turns. A reader looping meanwhile never
// sees a failed load, since writers replace the file whole.
//
// POSIX only ("posix" label): its writers are forked processes. Windows runs
// its counterpart, processes started with CreateProcessW, in
// tests/windows/processes_test.cpp.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

using Entries = std::set<std::string>;

Entries asSet(const CStringList& names) { return Entries(names.begin(), names.end()); }

Entries words(const std::string& text) {
    std::istringstream in(text);
    Entries all;
    for (std::string word; in >> word;) all.insert(word);
    return all;
}

// The name attributes of the print list's parameters, read from the text.
Entries parameterNames(const std::string& path) {
    const std::string text = readFile(path);
    const std::regex named("<parameter name=\"([^\"]+)\"");
    Entries names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

struct Editor {
    const char* name;
    bool (*start)(const std::string& path);  // null: the file does not exist at first
    bool (*add)(const std::string& path, const std::string& id);
    bool (*read)(const std::string& path);  // a reading call on the file
    Entries (*entries)(const std::string& path);
};

void PrintTo(const Editor& editor, std::ostream* out) { *out << editor.name; }

bool readDirectory(const std::string& p) {
    CXmlCursor cursor;
    return DIR_getXMLCode(p, cursor) == DIR_RESULT_SUCCESS;
}

bool readFileList(const std::string& p) {
    CStringList names;
    return PM_GetFileList(p, names);
}

bool readProfiles(const std::string& p) {
    CStringList names;
    return SJP_GetAllDestinationsFromFile(names, p) == SJP_RESULT_SUCCESS;
}

Entries fileListEntries(const std::string& p) {
    CStringList names;
    PM_GetFileList(p, names);
    return asSet(names);
}

bool addDevice(const std::string& p, const std::string& id) {
    return DIR_createDevice(p, "printer", id, "n", "") == DIR_RESULT_SUCCESS;
}

bool addFile(const std::string& p, const std::string& id) {
    return PM_AddFiles(p, CpmFile{id, "1", "pdf"});
}

const Editor kEditors[] = {
    {"Devices",
     [](const std::string& p) { return DIR_createVersionAndDevices(p, "") == DIR_RESULT_SUCCESS; },
     addDevice, readDirectory, [](const std::string& p) { return words(deviceIds(p)); }},
    {"PrintListParameters",
     [](const std::string& p) {
         return PM_AddFiles(p, CpmFile{"first", "1", "pdf"});
     },
     [](const std::string& p, const std::string& id) {
         return PM_AddParameter(p, CpmParameter{id, "v", {}});
     },
     readFileList, parameterNames},
    {"PrintListFiles",
     [](const std::string& p) {
         return PM_AddParameter(p, CpmParameter{"copies", "1", {}});
     },
     addFile, readFileList, [](const std::string& p) { return fileListEntries(p); }},
    // Every writer finds no file, or one that another writer has just made.
    {"PrintListFilesFromNoFile", nullptr, addFile, nullptr,
     [](const std::string& p) { return fileListEntries(p); }},
    {"Profiles",
     [](const std::string& p) {
         return SJP_AddNewProfile2NewXMLFile(p, "First", "d", "1", "FIRST", "k", "m", "c", "t");
     },
     [](const std::string& p, const std::string& id) {
         return SJP_AddNewProfile(p, "P" + id, "d", "1", id, "k", "m", "c", "t") ==
                SJP_RESULT_SUCCESS;
     },
     readProfiles,
     [](const std::string& p) {
         CStringList names;
         SJP_GetAllDestinationsFromFile(names, p);
         Entries all = asSet(names);
         all.erase("FIRST");
         return all;
     }},
};

struct Load {
    int processes;
    int threads;
    int callsPerThread;
    bool withReader;
};

std::string entryId(int process, int thread, int call) {
    return "P" + std::to_string(process) + "T" + std::to_string(thread) + "N" +
           std::to_string(call);
}

Entries allIds(const Load& load) {
    Entries ids;
    for (int p = 0; p < load.processes; ++p)
        for (int t = 0; t < load.threads; ++t)
            for (int c = 0; c < load.callsPerThread; ++c) ids.insert(entryId(p, t, c));
    return ids;
}

// One process's share: its writer threads, and a reader thread while they
// run. The exit status of the child: 0 when every call succeeded, 1 when a
// write failed, 2 when a read failed.
int editFromThreads(const Editor& editor, const std::string& path, int process, const Load& load) {
    std::atomic<bool> writeFailed{false};
    std::atomic<bool> readFailed{false};
    std::atomic<int> writing{load.threads};
    std::vector<std::thread> threads;
    for (int t = 0; t < load.threads; ++t) {
        threads.emplace_back([&, t] {
            for (int c = 0; c < load.callsPerThread; ++c) {
                try {
                    if (!editor.add(path, entryId(process, t, c))) writeFailed = true;
                } catch (const std::exception&) {
                    writeFailed = true;
                }
            }
            --writing;
        });
    }
    if (editor.read && load.withReader) {
        threads.emplace_back([&] {
            while (writing > 0)
                if (!editor.read(path)) readFailed = true;
        });
    }
    for (std::thread& thread : threads) thread.join();
    return writeFailed ? 1 : readFailed ? 2 : 0;
}

// Forks the writer processes, lets them start together and waits for them;
// the statuses that were not a clean exit 0.
std::vector<std::string> editFromProcesses(const Editor& editor, const std::string& path,
                                           const Load& load) {
    int gate[2];
    if (::pipe(gate) != 0) return {"no pipe"};
    std::vector<pid_t> children;
    for (int p = 0; p < load.processes; ++p) {
        const pid_t child = ::fork();
        if (child < 0) break;
        if (child == 0) {
            ::close(gate[1]);
            char ignored;
            [[maybe_unused]] const ssize_t opened =
                ::read(gate[0], &ignored, 1);  // returns when the gate closes
            ::_exit(editFromThreads(editor, path, p, load));
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);

    std::vector<std::string> failures;
    if (static_cast<int>(children.size()) != load.processes) failures.push_back("fork failed");
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failures.push_back(WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                 : "signal " + std::to_string(WTERMSIG(status)));
    }
    return failures;
}

void expectEveryEntryKept(const Editor& editor, const Load& load,
                          const TempDir& folder = TempDir()) {
    const std::string path = folder.file("shared.xml");
    if (editor.start) {
        ASSERT_TRUE(editor.start(path));
    }

    EXPECT_EQ(editFromProcesses(editor, path, load), std::vector<std::string>{})
        << "exit 1: a write failed, exit 2: a read failed";

    ASSERT_TRUE(loads(path));
    const Entries found = editor.entries(path);
    const Entries expected = allIds(load);
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(strayTemporaryFiles(folder.path()), 0);
}

class ConcurrentEditors : public ::testing::TestWithParam<Editor> {};

TEST_P(ConcurrentEditors, KeepEveryUpdate) {
    expectEveryEntryKept(GetParam(), Load{4, 3, 15, true});
}

INSTANTIATE_TEST_SUITE_P(Families, ConcurrentEditors, ::testing::ValuesIn(kEditors),
                         [](const auto& row) { return std::string(row.param.name); });

// Many processes of several threads each on one device directory. Readers
// are left out: fifty of them looping would only take the writers' time.
// The file is kept in memory where the system offers a folder for that: the
// writers take turns, so on a disk the 5,000 calls would wait for 10,000
// syncs one after the other, minutes on a slow disk, for nothing this test
// is about. The lock wait is raised as well: the test is about updates
// kept, and on a busy machine a writer behind two hundred others may wait
// longer than the default: with the cache off under a sanitizer, every call
// parses the whole growing file, and a minute was seen not to be enough.
TEST(ConcurrentEditorsAtScale, FiftyProcessesOfFourThreadsKeepAllFiveThousandDevices) {
    struct LongerLockWait {
        int previous = LockTimeout();
        LongerLockWait() { SetLockTimeout(10 * 60 * 1000); }
        ~LongerLockWait() { SetLockTimeout(previous); }
    } longer;
    const bool inMemory = fileExists("/dev/shm/.");
    expectEveryEntryKept(kEditors[0], Load{50, 4, 25, false},
                         inMemory ? TempDir("/dev/shm") : TempDir());
}

}  // namespace
}  // namespace zevxmlul::test
