// What differs on Windows: 8-bit strings and paths are in the process's ANSI
// code page unless SetCodePage chooses another; a read-only attribute
// protects a file; a replaced file keeps its attributes; another writer's
// lock on the lock file makes a write wait and then fail with "in use".

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/com_errors.h"
#include "support/test_files.h"
#include "windows_support.h"
#include "zevxmlul/zevxmlul.h"

#include <windows.h>

namespace zevxmlul::test {
namespace {

// Runs the library against real files in a temporary folder and checks what Windows adds to its
// behaviour. Cases that need a document make one through directory(), then change one condition
// around it, such as the code page, the file's attributes or a lock held by LockHolder. They call
// the library again and judge it by its result or raised error, the bytes on disk and the folder's
// entries. The code page and lock timeout outlast a call, so TearDown puts both back for the next
// case.
DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(Wide(path).c_str()); }

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The byte strings below stand for their letters only in code page 1252; a fatal failure
        // here keeps the case's body from running.
        ASSERT_EQ(::GetACP(), 1252u) << "these cases are written for a western system";
    }
    void TearDown() override {
        SetLockTimeout(kDefaultLockTimeoutMilliseconds);
        ASSERT_TRUE(SetCodePage("windows-1252"));
    }

    // EXPECT is used because ASSERT cannot stand in a function that returns a value, so the path
    // comes back even when creation failed.
    std::string directory(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
        return path;
    }

    TempDir dir;
};

TEST_F(WindowsFiles, TheDefaultCodePageIsTheAnsiOne) { EXPECT_STREQ(CodePage(), "windows-1252"); }

TEST_F(WindowsFiles, APathInTheAnsiCodePageNamesItsUnicodeFile) {
    // "d\xE9p\xF4t" is "dépôt" in windows-1252.
    const std::string path = directory("d\xE9p\xF4t.xml");
    EXPECT_NE(::GetFileAttributesW((Wide(dir.path()) + L"/d\u00e9p\u00f4t.xml").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "Caf\xE9", ""), DIR_RESULT_SUCCESS);
    // The one byte E9 passed in must be stored as the UTF-8 pair C3 A9.
    EXPECT_NE(readFile(dir.file("d\xE9p\xF4t.xml")).find("Caf\xC3\xA9"), std::string::npos);

    // The same path in UTF-8 once the caller says its strings are UTF-8.
    ASSERT_TRUE(SetCodePage("UTF-8"));
    CString name;
    EXPECT_EQ(DIR_getVersion(dir.file("d\xC3\xA9p\xC3\xB4t.xml"), name), DIR_RESULT_SUCCESS);
}

TEST_F(WindowsFiles, APathTheCodePageCannotHoldIsRefused) {
    ASSERT_TRUE(SetCodePage("UTF-8"));
    // FF occurs in no valid UTF-8 text, so the path has no wide form to open.
    EXPECT_EQ(raised([&] { DIR_createVersionAndDevices(dir.file("bad\xFF.xml"), ""); }),
              hex(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)));
    EXPECT_EQ(listFolder(dir.path()), "");
}

TEST_F(WindowsFiles, AReadOnlyFileIsRefusedAndKept) {
    const std::string path = directory("d.xml");
    const std::string before = readFile(path);
    ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    // Listed after the attribute is set, so that any difference later comes from the refused call
    // alone.
    const std::string folderBefore = listFolder(dir.path());

    EXPECT_EQ(raised([&] { DIR_createDevice(path, "printer", "D1", "n", ""); }),
              hex(E_ACCESSDENIED));
    EXPECT_EQ(readFile(path), before);
    EXPECT_NE(AttributesOf(path) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(listFolder(dir.path()), folderBefore);
    ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFiles, AReplacedFileKeepsItsAttributes) {
    for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_ARCHIVE},
                                   DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        const std::string path = directory("d.xml");
        ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), attributes));
        EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS)
            << attributes;
        // Shows that the write took place; otherwise unchanged attributes would prove nothing.
        EXPECT_NE(readFile(path).find("D1"), std::string::npos);
        // Only the hidden and system bits count: with ARCHIVE both sides are 0, so neither bit may
        // appear by itself.
        EXPECT_EQ(AttributesOf(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                  attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            << attributes;
        ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(listFolder(dir.path()), "d.xml\n");
}

TEST_F(WindowsFiles, ALockedFileIsInUseAndKept) {
    const std::string path = directory("d.xml");
    const std::string before = readFile(path);
    // The lock file's name is the document's with a leading dot and ".lock" added. It is taken
    // after directory() so that only the calls below meet it.
    LockHolder other(dir.file(".d.xml.lock"));

    // 0 leaves no time to wait and 50 a short wait; both must end in the same error.
    for (const int timeout : {0, 50}) {
        SetLockTimeout(timeout);
        EXPECT_EQ(raised([&] { DIR_createDevice(path, "printer", "D1", "n", ""); }),
                  hex(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)))
            << timeout;
        EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
        EXPECT_EQ(readFile(path), before);
    }
    other.Release();
    // Closing the holder's handle deletes the lock file, and EntriesOf lists hidden files, so one
    // left over would show.
    EXPECT_EQ(EntriesOf(dir.path()), "d.xml\n");
}

TEST_F(WindowsFiles, AWriterWaitsForTheLockToBeReleased) {
    const std::string path = directory("d.xml");
    LockHolder other(dir.file(".d.xml.lock"));
    // Far longer than the 100 ms until the release, so a slow machine does not time out.
    SetLockTimeout(10000);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.Release();
    });
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS);
    // Joined before the listing, so that the releaser has finished with the holder and its handle
    // is closed.
    releaser.join();
    EXPECT_NE(readFile(path).find("D1"), std::string::npos);
    EXPECT_EQ(EntriesOf(dir.path()), "d.xml\n");
}

// No call leaves a lock file or a temporary: not one that succeeds, not one
// that fails, not one on a missing file.
TEST_F(WindowsFiles, NoCallLeavesALockFileBehind) {
    const std::string path = directory("d.xml");
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_removeDevice(path, "D9"), DIR_RESULT_NO_SUCH_DEVICE);
    EXPECT_EQ(DIR_createDevice(dir.file("missing.xml"), "printer", "D1", "n", ""),
              DIR_RESULT_FILE_NOT_LOADED);
    EXPECT_NE(SJP_ModifyXMLFile(dir.file("missing.xml"), "X", "k", "v"), SJP_RESULT_SUCCESS);
    // Also shows that the calls on missing.xml did not create it.
    EXPECT_EQ(EntriesOf(dir.path()), "d.xml\n");
}

}  // namespace
}  // namespace zevxmlul::test
