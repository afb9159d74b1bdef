// Writers in other processes, started with CreateProcessW (this program,
// run as a child with "--child ..."): several processes of several threads
// editing one file keep every entry; another process's lock makes a write
// wait and then fail as in use, and frees it at once when that process is
// killed with TerminateProcess; a writer killed at random moments leaves
// the file whole, and what it was writing is gone after the next call.
// Nothing is left beside the file once the calls have ended: no lock file,
// no temporary.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/file_lock.h"
#include "support/com_errors.h"
#include "support/test_files.h"
#include "windows_support.h"
#include "zevxmlul/zevxmlul.h"

#include <windows.h>

namespace zevxmlul::test {
namespace {

std::string g_self;  // this program's path

// A child process running this program with "--child" and the words given.
class Child {
public:
    explicit Child(const std::vector<std::string>& words) {
        std::wstring line = L"\"" + Wide(g_self) + L"\" --child";
        for (const std::string& word : words) line += L" \"" + Wide(word) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        m_started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &m_process) != FALSE;
        EXPECT_TRUE(m_started) << "cannot start a child: error " << ::GetLastError();
        if (m_started) ::CloseHandle(m_process.hThread);
    }
    ~Child() {
        if (!m_started) return;
        if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) Kill();
        ::CloseHandle(m_process.hProcess);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit status, once it has ended.
    DWORD Wait() {
        if (!m_started) return 255;
        ::WaitForSingleObject(m_process.hProcess, INFINITE);
        DWORD status = 255;
        ::GetExitCodeProcess(m_process.hProcess, &status);
        return status;
    }
    void Kill() {
        ::TerminateProcess(m_process.hProcess, 9);
        ::WaitForSingleObject(m_process.hProcess, INFINITE);
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (Exists(path)) return true;
        ::Sleep(10);
    }
    return false;
}

// ---- the children's parts ----

// hold PATH READY: takes PATH's writer lock, says so by making READY, and
// keeps the lock until killed.
int HoldLock(const std::string& path, const std::string& ready) {
    const frame::FileLock lock(path);
    if (!lock.Held()) return 3;
    writeFile(ready, "");
    ::Sleep(INFINITE);
    return 0;
}

// add KIND PATH PREFIX THREADS COUNT: each thread adds COUNT entries named
// PREFIX-thread-n; exits 0 when every call succeeded.
bool AddEntry(const std::string& kind, const std::string& path, const std::string& id) {
    try {
        if (kind == "devices") return DIR_createDevice(path, "printer", id, "n", "") == 1;
        if (kind == "files") return PM_AddFiles(path, CpmFile{id, "1", "pdf"});
        return SJP_AddNewProfile(path, id, "d", "1", id, "k", "a", "c", "pdf") == 1;
    } catch (const _com_error&) {
        return false;
    }
}

int AddEntries(const std::string& kind, const std::string& path, const std::string& prefix,
               int threads, int count) {
    SetLockTimeout(60000);
    std::vector<std::thread> workers;
    std::vector<int> failures(static_cast<std::size_t>(threads), 0);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int n = 0; n < count; ++n)
                if (!AddEntry(kind, path,
                              prefix + "-" + std::to_string(t) + "-" + std::to_string(n)))
                    ++failures[static_cast<std::size_t>(t)];
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (const int failed : failures)
        if (failed != 0) return 1;
    return 0;
}

// rewrite PATH: adds and removes a device for ever, each call rewriting a
// large file.
int Rewrite(const std::string& path) {
    for (;;) {
        DIR_createDevice(path, "printer", "churn", std::string(4000, 'x'), "");
        DIR_removeDevice(path, "churn");
    }
}

int RunChild(int argc, char** argv) {
    const std::vector<std::string> words(argv + 2, argv + argc);
    if (words.size() == 3 && words[0] == "hold") return HoldLock(words[1], words[2]);
    if (words.size() == 6 && words[0] == "add")
        return AddEntries(words[1], words[2], words[3], std::atoi(words[4].c_str()),
                          std::atoi(words[5].c_str()));
    if (words.size() == 2 && words[0] == "rewrite") return Rewrite(words[1]);
    return 2;
}

// ---- the tests ----

std::set<std::string> Entries(const std::string& kind, const std::string& path) {
    std::set<std::string> found;
    const std::string text = readFile(path);
    const std::string open = kind == "devices" ? "<DEVICEID>"
                             : kind == "files" ? ">"
                                               : "<InternalName>";
    const std::string close = kind == "devices" ? "</DEVICEID>"
                              : kind == "files" ? "</file>"
                                                : "</InternalName>";
    for (std::size_t at = text.find(close); at != std::string::npos;
         at = text.find(close, at + 1)) {
        const std::size_t start = text.rfind(open, at) + open.size();
        found.insert(text.substr(start, at - start));
    }
    return found;
}

class ConcurrentEditors : public ::testing::TestWithParam<const char*> {};

TEST_P(ConcurrentEditors, EveryEntryOfEveryProcessIsKept) {
    constexpr int kProcesses = 4, kThreads = 2, kCount = 15;
    TempDir dir;
    const std::string kind = GetParam();
    const std::string path = FullPathOf(dir.path()) + "\\shared.xml";
    std::set<std::string> expected;
    if (kind == "devices") {
        ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    } else if (kind == "profiles") {
        ASSERT_EQ(
            SJP_AddNewProfile2NewXMLFile(path, "First", "d", "1", "FIRST", "k", "a", "c", "pdf"),
            1);
        expected.insert("FIRST");
    }
    {
        std::vector<std::unique_ptr<Child>> children;
        for (int p = 0; p < kProcesses; ++p)
            children.push_back(std::make_unique<Child>(
                std::vector<std::string>{"add", kind, path, "p" + std::to_string(p),
                                         std::to_string(kThreads), std::to_string(kCount)}));
        for (auto& child : children) EXPECT_EQ(child->Wait(), 0u) << "a call failed in a child";
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int t = 0; t < kThreads; ++t)
            for (int n = 0; n < kCount; ++n)
                expected.insert("p" + std::to_string(p) + "-" + std::to_string(t) + "-" +
                                std::to_string(n));
    const std::set<std::string> kept = Entries(kind, path);
    EXPECT_EQ(kept.size(), expected.size());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(EntriesOf(dir.path()), "shared.xml\n");
}

INSTANTIATE_TEST_SUITE_P(Families, ConcurrentEditors,
                         ::testing::Values("devices", "files", "profiles"),
                         [](const auto& row) { return std::string(row.param); });

TEST(CrossProcessLock, AnotherProcessesLockIsInUseAndDiesWithIt) {
    TempDir dir;
    const std::string path = FullPathOf(dir.path()) + "\\devices.xml";
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    const std::string before = readFile(path);
    const std::string ready =
        FullPathOf(dir.path()) + "\\..\\ready-" + std::to_string(::GetCurrentProcessId());
    Child holder({"hold", path, ready});
    ASSERT_TRUE(WaitForFile(ready));
    ::DeleteFileW(Wide(ready).c_str());

    SetLockTimeout(100);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(raised([&] { DIR_createDevice(path, "printer", "D1", "n", ""); }),
              hex(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
    EXPECT_EQ(readFile(path), before);

    holder.Kill();
    SetLockTimeout(0);  // a killed holder frees the lock at once
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS);
    SetLockTimeout(kDefaultLockTimeoutMilliseconds);
    EXPECT_EQ(EntriesOf(dir.path()), "devices.xml\n");
}

TEST(KilledWriter, LeavesTheFileWholeAndNothingAfterTheNextCall) {
    TempDir dir;
    const std::string path = FullPathOf(dir.path()) + "\\devices.xml";
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(
            DIR_createDevice(path, "printer", "D" + std::to_string(i), std::string(100, 'n'), ""),
            DIR_RESULT_SUCCESS);
    std::mt19937 random(20261231u);
    for (int round = 0; round < 8; ++round) {
        {
            Child writer({"rewrite", path});
            ::Sleep(std::uniform_int_distribution<DWORD>(50, 400)(random));
            writer.Kill();
        }
        ClearLastError();
        CString version;
        EXPECT_EQ(DIR_getVersion(path, version), DIR_RESULT_SUCCESS);
        EXPECT_EQ(LastError().kind, ErrorKind::None) << LastErrorMessage();
        // The next writer takes what the killed one left away.
        EXPECT_EQ(DIR_createDevice(path, "printer", "R" + std::to_string(round), "n", ""),
                  DIR_RESULT_SUCCESS);
        EXPECT_EQ(EntriesOf(dir.path()), "devices.xml\n") << "round " << round;
    }
    std::set<std::string> kept = Entries("devices", path);
    kept.erase("churn");  // there when a kill came between its two calls
    EXPECT_EQ(kept.size(), 208u);
}

}  // namespace
}  // namespace zevxmlul::test

int main(int argc, char** argv) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    zevxmlul::test::g_self = zevxmlul::test::Ansi(self);
    if (argc >= 2 && std::string(argv[1]) == "--child") return zevxmlul::test::RunChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
