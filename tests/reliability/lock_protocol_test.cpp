// The writer's protocol beside the lock itself: nothing a call makes outlives
// it, hard-linked names stay one file (in-place writes with a journal, put
// back after a writer dies), readers that meet a half-written file wait for
// its writer, and a host can cancel a wait.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/file_lock.h"
#include "reliability_support.h"
#include "support/lock_holder.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

nlink_t linksOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_nlink : 0;
}

std::string directoryWith(const std::string& path, const std::vector<std::string>& ids) {
    EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    for (const std::string& id : ids)
        EXPECT_EQ(DIR_createDevice(path, "printer", id, "n", ""), DIR_RESULT_SUCCESS);
    return readFile(path);
}

// After any call, on a file that is there or not, in a folder that is there
// or not, or on a folder: the folder holds what it held and what the call
// wrote, and no lock file, temporary file or journal.
TEST(AfterACall, NothingIsLeftBesideTheFile) {
    using Prepare = std::function<void(const std::string&)>;
    using Call = std::function<std::string(const std::string&)>;
    struct Row {
        const char* name;
        const char* target;  // inside the test's folder
        Prepare prepare;
        Call call;
        const char* expected;
        const char* listing;  // of the test's folder afterwards
    };
    const Call createDevice = [](const std::string& path) {
        return outcome([&] { return result(DIR_createDevice(path, "printer", "D9", "n", "")); });
    };
    const Prepare existing = [](const std::string& path) { directoryWith(path, {"D1"}); };
    const Prepare none;
    const std::vector<Row> rows = {
        {"success", "devices.xml", existing, createDevice, "1", "devices.xml\n"},
        {"failed step", "devices.xml", existing,
         Call([](const std::string& path) { return result(DIR_removeDevice(path, "nobody")); }),
         "-3", "devices.xml\n"},
        {"not loaded", "devices.xml",
         Prepare([](const std::string& path) { writeFile(path, "<a"); }), createDevice, "-2",
         "devices.xml\n"},
        {"missing file", "devices.xml", none, createDevice, "-2", ""},
        {"new file", "list.xml", none, Call([](const std::string& path) {
             return result(PM_AddFiles(path, CpmFile{"a.pdf", "1", "pdf"}));
         }),
         "true", "list.xml\n"},
        {"missing folder", "missing/devices.xml", none, createDevice, "-2", ""},
        {"folder as target", "sub",
         Prepare([](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }),
         Call([](const std::string& path) {
             return outcome([&] { return result(DIR_createVersionAndDevices(path, "")); });
         }),
         "raised 0x80070005", "sub\n"},
    };
    for (const Row& row : rows) {
        TempDir folder;
        const std::string path = folder.file(row.target);
        if (row.prepare) row.prepare(path);
        EXPECT_EQ(row.call(path), row.expected) << row.name;
        EXPECT_EQ(listFolder(folder.path()), row.listing) << row.name;
        if (std::string(row.name) == "folder as target") {
            EXPECT_EQ(listFolder(path), "");
        }
    }
}

// A holder killed while it guards a file not yet there leaves its lock file;
// the next writer takes that lock file, or, once the file is there, the
// file, and removes the lock file.
TEST(AfterACall, TheLockFileOfAKilledHolderGoesWithTheNextCall) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(listFolder(folder.path()), ".devices.xml.lock\n");
    killChild(holder);
    const LockWait wait(0);
    EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(listFolder(folder.path()), "devices.xml\n");

    // Killed after the file was made: the next writer of the file removes
    // the lock file it finds beside it.
    ::unlink(path.c_str());
    const pid_t creator = holdLockInChild(path, [&] { directoryWith(folder.file("x.xml"), {}); });
    ASSERT_GT(creator, 0);
    killChild(creator);
    ASSERT_EQ(::rename(folder.file("x.xml").c_str(), path.c_str()), 0);
    EXPECT_EQ(listFolder(folder.path()), ".devices.xml.lock\ndevices.xml\n");
    EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(listFolder(folder.path()), "devices.xml\n");
}

// Two hard-linked names in different folders are one file: each sees the
// other's edits, the file keeps its inode and both names, and nothing stays
// beside either name.
TEST(HardLinks, BothNamesSeeEveryEdit) {
    TempDir folder;
    const std::string first = folder.file("devices.xml");
    ASSERT_EQ(::mkdir(folder.file("other").c_str(), 0700), 0);
    const std::string second = folder.file("other/same.xml");
    directoryWith(first, {"D1"});
    ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
    const ino_t inode = inodeOf(first);

    EXPECT_EQ(DIR_createDevice(second, "printer", "D2", "n", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createDevice(first, "printer", "D3", "n", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_removeDevice(second, "D1"), DIR_RESULT_SUCCESS);
    EXPECT_TRUE(PM_AddFiles(first + ".list", CpmFile{"a.pdf", "1", "pdf"}));

    EXPECT_EQ(deviceIds(first), "D2 D3 ");
    EXPECT_EQ(deviceIds(second), "D2 D3 ");
    EXPECT_EQ(inodeOf(first), inode);
    EXPECT_EQ(inodeOf(second), inode);
    EXPECT_EQ(linksOf(first), 2u);
    EXPECT_EQ(listFolder(folder.path()), "devices.xml\ndevices.xml.list\nother\n");
    EXPECT_EQ(listFolder(folder.file("other")), "same.xml\n");
}

// A writer that died midway through an in-place write left its journal and
// a torn file: the next writer through that name puts the old bytes back
// before it reads, so its edit lands on the whole old file.
TEST(HardLinks, TheNextWriterPutsBackADeadWritersJournal) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    const std::string old = directoryWith(path, {"D1", "D2"});
    ASSERT_EQ(::link(path.c_str(), folder.file("same.xml").c_str()), 0);
    writeFile(folder.file(".devices.xml.journal"), old);
    {
        // Torn in place, as a writer leaves it: the inode stays.
        FILE* file = std::fopen(path.c_str(), "r+");
        ASSERT_NE(file, nullptr);
        std::fputs("<DIRECTORY><VERSION>tor", file);
        std::fclose(file);
    }
    EXPECT_EQ(DIR_createDevice(path, "printer", "D3", "n", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(deviceIds(folder.file("same.xml")), "D1 D2 D3 ");
    EXPECT_EQ(listFolder(folder.path()), "devices.xml\nsame.xml\n");
}

// Writers through a hard-linked name killed at random points of their
// in-place writes: after the next call through that name, both names hold
// one whole file with every finished call's device, and nothing beside.
TEST(HardLinks, AWriterKilledAtAnyPointIsRecoveredByTheNextCall) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    const std::string other = folder.file("same.xml");
    directoryWith(path, {});
    // Large enough that a write takes a while.
    for (int n = 0; n < 400; ++n)
        ASSERT_EQ(DIR_createDevice(path, "printer", "F" + std::to_string(n), "filler", ""),
                  DIR_RESULT_SUCCESS);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> pause(500, 20000);  // microseconds
    int before = deviceCount(path);
    for (int round = 0; round < 25; ++round) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (int n = 0;; ++n) {
                const std::string id = "R" + std::to_string(round) + "-" + std::to_string(n);
                if (DIR_createDevice(path, "printer", id, "n", "") != 1) ::_exit(3);
            }
        }
        ::usleep(static_cast<useconds_t>(pause(random)));
        killChild(writer);
        // The next call through the name that was being written.
        ASSERT_EQ(DIR_createDevice(path, "printer", "M" + std::to_string(round), "n", ""),
                  DIR_RESULT_SUCCESS)
            << "round " << round;
        ASSERT_TRUE(loads(other)) << "round " << round;
        // Nothing finished before is lost, and this round's call is in.
        const int count = deviceCount(other);
        EXPECT_GT(count, before) << "round " << round;
        before = count;
        EXPECT_EQ(readFile(path), readFile(other));
        EXPECT_EQ(linksOf(path), 2u);
        EXPECT_EQ(listFolder(folder.path()), "devices.xml\nsame.xml\n") << "round " << round;
    }
}

// A reader that meets a file half-written in place waits for the writer's
// lock once and reads the file again, instead of reporting a damaged file.
TEST(HardLinks, AReaderWaitsForAWriterMidwayInPlace) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    const std::string whole = directoryWith(path, {"D1"});
    ASSERT_EQ(::link(path.c_str(), folder.file("same.xml").c_str()), 0);
    const pid_t writer = holdLockInChild(path, [&] {
        FILE* file = std::fopen(path.c_str(), "r+");
        if (file == nullptr) ::_exit(2);
        std::fputs("<DIRECTORY><VERS", file);
        std::fclose(file);
        // Whole again in a moment, and the lock let go.
        if (::fork() == 0) {
            ::usleep(200 * 1000);
            writeFile(path, whole);
            ::kill(::getppid(), SIGKILL);
            ::_exit(0);
        }
    });
    ASSERT_GT(writer, 0);
    EXPECT_EQ(deviceIds(folder.file("same.xml")), "D1 ");
    int status = 0;
    ::waitpid(writer, &status, 0);
}

// CancelLockWaits, from another thread or from a signal handler, ends a wait
// without limit at once with E_ABORT, the file as it was; until
// ResumeLockWaits later waits fail at once too. The host's check function
// ends a wait the same way.
TEST(CancelledWaits, FailAtOnceWithEAbort) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    const std::string before = directoryWith(path, {"D1"});
    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);
    const LockWait wait(-1);
    const auto attempt = [&] {
        return outcome([&] { return result(DIR_createDevice(path, "printer", "D2", "n", "")); });
    };

    std::thread canceller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CancelLockWaits();
    });
    EXPECT_EQ(attempt(), raisedText(E_ABORT));
    canceller.join();
    EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
    EXPECT_EQ(LastError().file, path);
    EXPECT_EQ(attempt(), raisedText(E_ABORT)) << "still cancelled";
    ResumeLockWaits();

    static std::atomic<int> asked{0};
    SetLockWaitCheck([] { return asked.fetch_add(1) >= 3 ? 1 : 0; });
    EXPECT_EQ(attempt(), raisedText(E_ABORT));
    SetLockWaitCheck(nullptr);
    EXPECT_GE(asked.load(), 4);

    struct sigaction cancel {};
    struct sigaction previous {};
    cancel.sa_handler = [](int) { CancelLockWaits(); };
    ASSERT_EQ(::sigaction(SIGUSR1, &cancel, &previous), 0);
    const pthread_t waiter = ::pthread_self();
    std::thread signaller([waiter] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(waiter, SIGUSR1);
    });
    EXPECT_EQ(attempt(), raisedText(E_ABORT));
    signaller.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ResumeLockWaits();

    EXPECT_EQ(readFile(path), before);
    killChild(holder);
    EXPECT_EQ(DIR_createDevice(path, "printer", "D2", "n", ""), DIR_RESULT_SUCCESS);
}

}  // namespace
}  // namespace zevxmlul::test
