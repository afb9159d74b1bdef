// The writer lock itself: a holder that dies releases it, readers never wait
// for it, the wait is bounded by the setting, and the lock file beside the
// target is made once, with the folder's write permissions.
//
// POSIX only ("posix" label): it forks holders, kills them with signals and
// counts descriptors in /proc. Windows runs its counterparts in
// tests/windows/processes_test.cpp and windows_files_test.cpp.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "frame/file_lock.h"
#include "reliability_support.h"
#include "support/lock_holder.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

std::string makeDirectory(const TempDir& folder) {
    const std::string path = folder.file("devices.xml");
    EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "first", ""), DIR_RESULT_SUCCESS);
    return path;
}

TEST(FileLock, DefaultWaitIsTenSecondsAndTheSettingSticks) {
    EXPECT_EQ(LockTimeout(), kDefaultLockTimeoutMilliseconds);
    EXPECT_EQ(kDefaultLockTimeoutMilliseconds, 10000);
    {
        const LockWait wait(250);
        EXPECT_EQ(LockTimeout(), 250);
    }
    EXPECT_EQ(LockTimeout(), kDefaultLockTimeoutMilliseconds);
}

// How many entries a /proc/self folder has (threads in "task", descriptors
// in "fd").
int entriesOf(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::string("/proc/self/") + folder))
        ++count;
    return count;
}

// A writer killed while it holds the lock does not hold up the next one: the
// system releases a dead process's lock.
TEST(FileLock, AKilledHolderReleasesIt) {
    TempDir folder;
    const std::string path = makeDirectory(folder);
    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);
    {
        const LockWait wait(0);
        EXPECT_EQ(outcome([&] { return result(DIR_createDevice(path, "printer", "D2", "n", "")); }),
                  raisedText(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)))
            << "the child should hold the lock";
    }
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const LockWait wait(0);
    EXPECT_EQ(DIR_createDevice(path, "printer", "D3", "n", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(deviceIds(path), "D1 D3 ");
}

// A call that gives up waiting leaves nothing of itself running: no thread
// still waiting for the lock and no descriptor of the lock file, however
// often it is tried while the holder keeps the lock.
TEST(FileLock, AWriterThatGivesUpLeavesNoThreadOrDescriptor) {
    TempDir folder;
    const std::string path = makeDirectory(folder);
    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);
    const int threads = entriesOf("task");
    const int descriptors = entriesOf("fd");
    {
        const LockWait wait(20);
        for (int attempt = 0; attempt < 5; ++attempt)
            EXPECT_EQ(
                outcome([&] { return result(DIR_createDevice(path, "printer", "D2", "n", "")); }),
                raisedText(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)))
                << "attempt " << attempt;
    }
    EXPECT_EQ(entriesOf("task"), threads);
    EXPECT_EQ(entriesOf("fd"), descriptors);
    killChild(holder);
    EXPECT_EQ(deviceIds(path), "D1 ");
}

// Readers take no lock: with a writer holding it and no wait allowed, every
// reading call still reads the file.
TEST(FileLock, ReadersDoNotWaitForIt) {
    TempDir folder;
    const std::string path = makeDirectory(folder);
    const frame::FileLock writer(path);
    const LockWait wait(0);
    CXmlCursor cursor;
    EXPECT_EQ(DIR_getXMLCode(path, cursor), DIR_RESULT_SUCCESS);
    CString version;
    EXPECT_EQ(DIR_getVersion(path, version), DIR_RESULT_SUCCESS);
    EXPECT_EQ(deviceIds(path), "D1 ");
}

// A waiting writer goes on as soon as the holder lets go, well before its
// limit; and it gives up once the limit has passed.
TEST(FileLock, AWriterWaitsForTheHolderUpToTheLimit) {
    TempDir folder;
    const std::string path = makeDirectory(folder);
    int released[2];
    ASSERT_EQ(::pipe(released), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        {
            const frame::FileLock lock(path);
            const char ready = 'x';
            if (::write(released[1], &ready, 1) != 1) ::_exit(1);
            ::usleep(300 * 1000);
        }
        ::_exit(0);
    }
    ::close(released[1]);
    char ready = 0;
    ASSERT_EQ(::read(released[0], &ready, 1), 1);
    ::close(released[0]);

    const LockWait wait(60000);
    EXPECT_EQ(DIR_createDevice(path, "printer", "D2", "n", ""), DIR_RESULT_SUCCESS);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(deviceIds(path), "D1 D2 ");

    const frame::FileLock otherWriter(path);
    const LockWait shortWait(100);
    EXPECT_EQ(outcome([&] { return result(DIR_createDevice(path, "printer", "D3", "n", "")); }),
              raisedText(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
    EXPECT_EQ(deviceIds(path), "D1 D2 ");
}

// The lock file of a file not yet there lets exactly the classes of users
// that may write the folder open it, whatever the umask, and goes with the
// lock.
TEST(FileLock, TheLockFileFollowsTheFolderPermissions) {
    struct Row {
        mode_t folderMode;
        mode_t lockMode;
    };
    const Row rows[] = {{0700, 0600}, {0755, 0600}, {0775, 0660}, {0777, 0666}, {01777, 0666}};
    const mode_t umaskBefore = ::umask(077);
    for (const Row& row : rows) {
        TempDir base;
        const std::string folder = base.file("shared");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);
        {
            const frame::FileLock lock(folder + "/devices.xml");
            ASSERT_TRUE(lock.Held());
            struct stat info {};
            ASSERT_EQ(::stat((folder + "/.devices.xml.lock").c_str(), &info), 0)
                << std::oct << row.folderMode;
            EXPECT_EQ(info.st_mode & 07777, row.lockMode)
                << "folder mode " << std::oct << row.folderMode;
            EXPECT_EQ(info.st_size, 0);
        }
        EXPECT_EQ(listFolder(folder), "");
    }
    ::umask(umaskBefore);
}

// Where no file can be made there is no lock file either, and the calls
// report what they did before: the load failure, or the write failure.
TEST(FileLock, AMissingFolderNeedsNoLock) {
    TempDir folder;
    const std::string path = folder.file("missing/devices.xml");
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_FILE_NOT_LOADED);
    EXPECT_EQ(outcome([&] { return result(DIR_createVersionAndDevices(path, "")); }),
              raisedText(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
    EXPECT_EQ(listFolder(folder.path()), "");
}

}  // namespace
}  // namespace zevxmlul::test
