// Writers and readers on two clients of one network share: one folder
// mounted twice (ZEVXMLUL_SHARE_MOUNTS="first:second"), served from
// ZEVXMLUL_SHARE_SERVED. Processes on both mounts edit one file at once
// through the tool, while a reader on each mount reads it over and over;
// every call must be kept, none may fail, and nothing may stay beside the
// file. A holder killed on one mount stops blocking the other within the
// stale-lock time. Run by scripts/share-test.sh, which sets up the share.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/file_lock.h"
#include "support/lock_holder.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Share {
    std::string first;
    std::string second;
    std::string served;
};

const Share& TheShare() {
    static const Share share = [] {
        Share found;
        const char* mounts = std::getenv("ZEVXMLUL_SHARE_MOUNTS");
        const char* served = std::getenv("ZEVXMLUL_SHARE_SERVED");
        if (mounts != nullptr && served != nullptr) {
            const std::string both = mounts;
            const auto colon = both.find(':');
            if (colon != std::string::npos) {
                found.first = both.substr(0, colon);
                found.second = both.substr(colon + 1);
                found.served = served;
            }
        }
        return found;
    }();
    return share;
}

#define REQUIRE_SHARE()                                                             \
    if (TheShare().served.empty()) {                                                \
        GTEST_SKIP() << "set ZEVXMLUL_SHARE_MOUNTS and ZEVXMLUL_SHARE_SERVED (see " \
                        "scripts/share-test.sh)";                                   \
    }

// Runs the tool with words; its exit status, its stdout in out.
int RunTool(const std::vector<std::string>& words, std::string* out = nullptr,
            std::string* err = nullptr) {
    int pipes[2][2];
    if (::pipe(pipes[0]) != 0 || ::pipe(pipes[1]) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipes[0][1], 1);
        ::dup2(pipes[1][1], 2);
        for (auto& end : pipes) {
            ::close(end[0]);
            ::close(end[1]);
        }
        std::vector<std::string> all{ZEVXMLUL_TOOL};
        all.insert(all.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : all) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(122);
    }
    ::close(pipes[0][1]);
    ::close(pipes[1][1]);
    std::string collected[2];
    for (int which = 0; which < 2; ++which) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(pipes[which][0], buffer, sizeof buffer)) > 0)
            collected[which].append(buffer, static_cast<std::size_t>(got));
        ::close(pipes[which][0]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (out) *out = collected[0];
    if (err) *err = collected[1];
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One kind of file edited from both clients.
struct Editor {
    const char* name;
    const char* file;
    std::function<bool(const std::string&)> start;
    std::function<std::vector<std::string>(const std::string&, const std::string&)> edit;
    std::vector<std::string> (*read)(const std::string& path);
    std::function<int(const std::string&)> count;  // entries the edits added
};

int Lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

int CountOutputLines(const std::vector<std::string>& words) {
    std::string out;
    return RunTool(words, &out) == 0 ? Lines(out) : -1;
}

const Editor kEditors[] = {
    {"devices", "dir.xml",
     [](const std::string& path) {
         return RunTool({"DIR_createVersionAndDevices", path}) == 0;
     },
     [](const std::string& path, const std::string& id) {
         return std::vector<std::string>{"DIR_createDevice", path, "printer", id, "n"};
     },
     [](const std::string& path) {
         return std::vector<std::string>{"DIR_getXMLCode", path};
     },
     [](const std::string& path) {
         std::string out;
         if (RunTool({"DIR_getXMLCode", path}, &out) != 0) return -1;
         int count = 0;
         for (auto at = out.find("<DEVICEID>"); at != std::string::npos;
              at = out.find("<DEVICEID>", at + 1))
             ++count;
         return count;
     }},
    {"print list files", "list.xml",
     [](const std::string& path) {
         return RunTool({"PM_AddParameter", path, "--name", "copies", "--value", "1"}) == 0;
     },
     [](const std::string& path, const std::string& id) {
         return std::vector<std::string>{"PM_AddFiles", path,     id + ".pdf", "--sequence",
                                         "1",           "--type", "pdf"};
     },
     [](const std::string& path) {
         return std::vector<std::string>{"PM_GetFileList", path};
     },
     [](const std::string& path) {
         return CountOutputLines({"PM_GetFileList", path});
     }},
    {"profiles", "profiles.xml",
     [](const std::string& path) {
         return RunTool({"SJP_AddNewProfile2NewXMLFile", path, "First", "d", "1", "FIRST", "k", "m",
                         "c", "pdf"}) == 0;
     },
     [](const std::string& path, const std::string& id) {
         return std::vector<std::string>{
             "SJP_AddNewProfile", path, "P" + id, "d", "1", "I" + id, "k", "m", "c", "pdf"};
     },
     [](const std::string& path) {
         return std::vector<std::string>{"SJP_GetAllDestinationsFromFile", path};
     },
     [](const std::string& path) {
         const int all = CountOutputLines({"SJP_GetAllDestinationsFromFile", path});
         return all < 0 ? all : all - 1;
     }},
};

void PrintTo(const Editor& editor, std::ostream* out) { *out << editor.name; }

// A child process that runs body and exits with what it returns.
pid_t Spawn(const std::function<int()>& body) {
    std::cout.flush();  // else the child writes out what is buffered again
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    return child;
}

int ExitStatus(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Clears the served folder of what a test before left.
void EmptyServedFolder() {
    for (const char* name : {"dir.xml", "list.xml", "profiles.xml"})
        ::unlink((TheShare().served + "/" + std::string(name)).c_str());
}

class CrossClientEditors : public ::testing::TestWithParam<Editor> {};

// 2 mounts x 2 processes x 30 calls, a reader looping on each mount.
TEST_P(CrossClientEditors, KeepEveryCallAndReadersNeverFail) {
    REQUIRE_SHARE();
    const Editor& editor = GetParam();
    EmptyServedFolder();
    const std::string mounts[] = {TheShare().first, TheShare().second};
    ASSERT_TRUE(editor.start(mounts[0] + "/" + editor.file));

    constexpr int kProcessesPerMount = 2;
    constexpr int kCallsEach = 30;
    const std::string stopFile = TheShare().served + "/../readers-stop";
    ::unlink(stopFile.c_str());
    std::vector<pid_t> readers;
    for (const std::string& mount : mounts) {
        const std::string path = mount + "/" + editor.file;
        readers.push_back(Spawn([&editor, path, stopFile] {
            int failed = 0;
            for (int round = 0; ::access(stopFile.c_str(), F_OK) != 0; ++round) {
                std::string err;
                if (RunTool(editor.read(path), nullptr, &err) != 0) {
                    ++failed;
                    std::cerr << "reader on " << path << ": " << err;
                }
            }
            return failed > 100 ? 100 : failed;
        }));
    }
    std::vector<pid_t> editors;
    for (int m = 0; m < 2; ++m) {
        for (int p = 0; p < kProcessesPerMount; ++p) {
            const std::string path = mounts[m] + "/" + editor.file;
            editors.push_back(Spawn([&editor, path, m, p] {
                int failed = 0;
                for (int n = 0; n < kCallsEach; ++n) {
                    const std::string id =
                        "m" + std::to_string(m) + "p" + std::to_string(p) + "n" + std::to_string(n);
                    std::vector<std::string> words{"--lock-timeout", "60"};
                    for (const std::string& word : editor.edit(path, id)) words.push_back(word);
                    std::string err;
                    if (RunTool(words, nullptr, &err) != 0) {
                        ++failed;
                        std::cerr << "editor on " << path << ": " << err;
                    }
                }
                return failed;
            }));
        }
    }
    const auto started = Clock::now();
    int failedCalls = 0;
    for (const pid_t child : editors) failedCalls += ExitStatus(child);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::ofstream(stopFile) << "stop\n";
    int failedReads = 0;
    for (const pid_t child : readers) failedReads += ExitStatus(child);
    ::unlink(stopFile.c_str());

    const int kept = editor.count(mounts[1] + "/" + editor.file);
    const int wanted = 2 * kProcessesPerMount * kCallsEach;
    std::cout << "share: " << editor.name << ": " << kept << " of " << wanted << " kept, "
              << failedCalls << " failed calls, " << failedReads << " failed reads, " << seconds
              << " s" << std::endl;
    RecordProperty("kept", kept);
    RecordProperty("failed_calls", failedCalls);
    RecordProperty("failed_reads", failedReads);
    EXPECT_EQ(kept, wanted);
    EXPECT_EQ(failedCalls, 0);
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(listFolder(TheShare().served), std::string(editor.file) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Families, CrossClientEditors, ::testing::ValuesIn(kEditors),
                         [](const auto& row) {
                             std::string name = row.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The folder's names once sshfs has let go of the files removed while a
// client still had them open, which it keeps under hidden names until it
// tells the server, a moment after their last handle closes.
std::string SettledListing(const std::string& folder) {
    std::string listing = listFolder(folder);
    for (int i = 0; i < 100 && listing.find(".fuse_hidden") != std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        listing = listFolder(folder);
    }
    return listing;
}

// A live holder on one mount keeps a writer on the other waiting, and the
// timed-out failure names it.
TEST(HolderOnOneMount, KeepsTheOtherWaitingAndIsNamed) {
    REQUIRE_SHARE();
    EmptyServedFolder();
    const std::string first = TheShare().first + "/dir.xml";
    const std::string second = TheShare().second + "/dir.xml";
    ASSERT_EQ(DIR_createVersionAndDevices(first, ""), DIR_RESULT_SUCCESS);
    const pid_t holder = holdLockInChild(first);
    ASSERT_GT(holder, 0);
    {
        const LockWait wait(1500);
        ClearLastError();
        bool raised = false;
        try {
            DIR_createDevice(second, "printer", "D1", "n", "");
        } catch (const _com_error&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
        EXPECT_NE(LastError().message.find("held by process " + std::to_string(holder)),
                  std::string::npos)
            << LastError().message;
    }
    ::kill(holder, SIGKILL);
    ExitStatus(holder);
}

// What stands in the way of a writer on the second mount, and how soon it
// goes on: a holder killed on the first mount goes at once (its machine
// knows it died); the lock file of a holder on another machine that has
// stopped refreshing it, after the stale time; a holder paused on the first
// mount for longer, after the stale time too, and when it goes on it finds
// its lock taken over and writes nothing.
TEST(StaleHolder, StopsBlockingWithinTheStaleTime) {
    REQUIRE_SHARE();
    const double stale = kStaleLockMilliseconds / 1000.0;
    struct Row {
        const char* name;
        std::function<pid_t(const std::string& path)> block;  // the holder, or 0
        double leastSeconds;
        double mostSeconds;
    };
    const Row rows[] = {
        {"holder killed on the first mount",
         [](const std::string& path) {
             const pid_t holder = holdLockInChild(path);
             ::kill(holder, SIGKILL);
             ExitStatus(holder);
             return pid_t{0};
         },
         0.0, 1.0},
        {"lock file of a holder on another machine",
         [](const std::string& path) {
             std::ofstream(TheShare().first + "/.dir.xml.lock")
                 << "zevxmlul writer lock\nhost elsewhere\nboot 00000000-0000-0000-0000-"
                    "000000000000\npid 1\ntoken 0123456789abcdef\nbeat 0000000007\n";
             (void)path;
             return pid_t{0};
         },
         stale - 0.5, stale + 3.0},
        {"holder paused on the first mount",
         [](const std::string& path) {
             int held[2];
             if (::pipe(held) != 0) return pid_t{-1};
             const pid_t holder = ::fork();
             if (holder == 0) {
                 const frame::FileLock lock(path);
                 const char ready = 'x';
                 if (::write(held[1], &ready, 1) != 1) ::_exit(1);
                 ::raise(SIGSTOP);
                 try {
                     lock.ConfirmHeld();
                 } catch (const _com_error&) {
                     ::_exit(0);  // taken over: it would have written nothing
                 }
                 ::_exit(2);
             }
             ::close(held[1]);
             char ready = 0;
             const bool holds = ::read(held[0], &ready, 1) == 1;
             ::close(held[0]);
             int status = 0;
             ::waitpid(holder, &status, WUNTRACED);
             return holds && WIFSTOPPED(status) ? holder : pid_t{-1};
         },
         stale - 0.5, stale + 3.0},
    };
    for (const Row& row : rows) {
        EmptyServedFolder();
        const std::string first = TheShare().first + "/dir.xml";
        ASSERT_EQ(DIR_createVersionAndDevices(first, ""), DIR_RESULT_SUCCESS);
        const pid_t paused = row.block(first);
        ASSERT_GE(paused, 0) << row.name;
        const LockWait wait(60000);
        const auto started = Clock::now();
        EXPECT_EQ(DIR_createDevice(TheShare().second + "/dir.xml", "printer", "D1", "n", ""),
                  DIR_RESULT_SUCCESS)
            << row.name;
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::cout << "share: " << row.name << ": the writer on the second mount went on after "
                  << seconds << " s" << std::endl;
        EXPECT_GE(seconds, row.leastSeconds) << row.name;
        EXPECT_LT(seconds, row.mostSeconds) << row.name;
        if (paused > 0) {
            ::kill(paused, SIGCONT);
            EXPECT_EQ(ExitStatus(paused), 0) << "the paused holder kept its lock";
        }
        EXPECT_EQ(SettledListing(TheShare().served), "dir.xml\n") << row.name;
    }
}

}  // namespace
}  // namespace zevxmlul::test
