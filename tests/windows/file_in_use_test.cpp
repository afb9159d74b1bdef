// Another program holding the file open, with each share mode it may
// choose. What it does not share is waited for within the lock timeout,
// and then the file is in use, as when another writer holds the lock: an
// edit raises ERROR_SHARING_VIOLATION naming the file, DIR_getVersion keeps
// its result and records file-in-use. The file stays as it was and nothing
// is left beside it (wine's ReplaceFileW, handed a held file, leaves an
// empty "rf*.tmp" behind, which the library removes). Holds that come and
// go are waited out.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/com_errors.h"
#include "support/test_files.h"
#include "windows_support.h"
#include "zevxmlul/zevxmlul.h"

#include <windows.h>

namespace zevxmlul::test {
namespace {

struct Holding {
    const char* name;
    DWORD shareMode;
    bool readable;  // others may read it
    bool editable;  // others may replace it
};

const Holding kHoldings[] = {
    {"share_nothing", 0, false, false},
    {"share_read", FILE_SHARE_READ, true, false},
    {"share_read_write", FILE_SHARE_READ | FILE_SHARE_WRITE, true, false},
    {"share_everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true, true},
};

class HeldFile : public ::testing::TestWithParam<Holding> {
protected:
    void SetUp() override {
        path = FullPathOf(dir.path()) + "\\devices.xml";
        ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
        ASSERT_EQ(DIR_createDevice(path, "printer", "D0", "n", ""), DIR_RESULT_SUCCESS);
        SetLockTimeout(50);
    }
    void TearDown() override { SetLockTimeout(kDefaultLockTimeoutMilliseconds); }

    TempDir dir;
    std::string path;
};

TEST_P(HeldFile, IsWaitedForThenInUse) {
    const std::string before = readFile(path);
    FileHolder holder(path, GetParam().shareMode);

    ClearLastError();
    const std::string edit = raised([&] { DIR_createDevice(path, "printer", "D1", "n", ""); });
    if (GetParam().editable) {
        EXPECT_EQ(edit, "none");
        EXPECT_NE(readFile(path).find("D1"), std::string::npos);
        // What another program holds open stays until it lets go, also
        // once removed.
        holder.Release();
    } else {
        EXPECT_EQ(edit, hex(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
        EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
        EXPECT_EQ(LastError().file, path);
        EXPECT_NE(std::string(LastErrorMessage()).find("in use"), std::string::npos);
        holder.Release();
        EXPECT_EQ(readFile(path), before);
    }
    EXPECT_EQ(EntriesOf(dir.path()), "devices.xml\n");
}

TEST_P(HeldFile, DirGetVersionKeepsItsResultAndRecordsInUse) {
    FileHolder holder(path, GetParam().shareMode);
    ClearLastError();
    CString version = "left";
    EXPECT_EQ(DIR_getVersion(path, version), DIR_RESULT_SUCCESS);
    if (GetParam().readable) {
        EXPECT_EQ(LastError().kind, ErrorKind::None);
    } else {
        EXPECT_EQ(version, "");
        EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
        EXPECT_EQ(LastError().file, path);
        EXPECT_EQ(LastError().hr, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
    }
}

TEST_P(HeldFile, AHoldLetGoWithinTheTimeoutIsWaitedFor) {
    SetLockTimeout(10000);
    FileHolder holder(path, GetParam().shareMode);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        holder.Release();
    });
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS)
        << LastErrorMessage();
    release.join();
    EXPECT_NE(readFile(path).find("D1"), std::string::npos);
    EXPECT_EQ(EntriesOf(dir.path()), "devices.xml\n");
}

INSTANTIATE_TEST_SUITE_P(ShareModes, HeldFile, ::testing::ValuesIn(kHoldings),
                         [](const auto& row) { return std::string(row.param.name); });

// Readers that hold the file for a moment, over and over, as other
// threads of the host or other programs do: each refusal of a replace they
// cause is waited out, so every edit succeeds, and nothing is left beside
// the file. (A refusal seen by the writer and let go before it looked was
// once taken for a denial of access.)
TEST_P(HeldFile, ReadersThatComeAndGoAreWaitedOut) {
    SetLockTimeout(10000);
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                const HANDLE handle =
                    ::CreateFileW(Wide(path).c_str(), GENERIC_READ, GetParam().shareMode, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
                if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    std::string failures;
    for (int i = 0; i < 40; ++i) {
        const std::string id = "R" + std::to_string(i);
        ClearLastError();
        int result = 0;
        const std::string error =
            raised([&] { result = DIR_createDevice(path, "printer", id, "n", ""); });
        if (error != "none" || result != DIR_RESULT_SUCCESS)
            failures += id + ": " + error + " " + LastErrorMessage() + "\n";
    }
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(failures, "");
    EXPECT_NE(readFile(path).find("R39"), std::string::npos);
    EXPECT_EQ(EntriesOf(dir.path()), "devices.xml\n");
}

// A print list that another program holds is never started anew: an update
// of a file that cannot be read would otherwise replace it.
TEST(HeldPrintList, IsInUseAndKept) {
    TempDir dir;
    const std::string path = FullPathOf(dir.path()) + "\\print.xml";
    ASSERT_TRUE(PM_AddFiles(path, CpmFile{"a.pdf", "1", "pdf"}));
    const std::string before = readFile(path);
    SetLockTimeout(50);
    {
        FileHolder holder(path, 0);
        EXPECT_EQ(raised([&] {
                      PM_AddFiles(path, CpmFile{"b.pdf", "2", "pdf"});
                  }),
                  hex(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
        EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
    }
    SetLockTimeout(kDefaultLockTimeoutMilliseconds);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(EntriesOf(dir.path()), "print.xml\n");
}

}  // namespace
}  // namespace zevxmlul::test
