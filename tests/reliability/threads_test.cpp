// The exports called from many threads at once, each thread on files of its
// own: libxml2 is set up once, and nothing of the library's is shared, so
// every thread ends with exactly the files its own calls describe.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/last_error.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 500;
constexpr int kCallKinds = 5;

struct ThreadFiles {
    std::string directory;
    std::string printList;
    std::string profiles;
};

// kCallsPerThread calls, of five kinds in turn; the number that failed.
int workOn(const ThreadFiles& files, int thread) {
    int failures = 0;
    const auto check = [&](bool ok) { failures += ok ? 0 : 1; };
    check(DIR_createVersionAndDevices(files.directory, "") == 1);
    check(SJP_ConvertsSJPtoXML(fixture("profiles.sjp"), files.profiles));
    for (int i = 0; i < kCallsPerThread - 2; ++i) {
        const std::string n = std::to_string(thread) + "-" + std::to_string(i / kCallKinds);
        switch (i % kCallKinds) {
        case 0:
            check(DIR_createDevice(files.directory, "printer", "D" + n, "name " + n, "") == 1);
            break;
        case 1:
            check(DIR_createService(files.directory, "D" + n, "S" + n, "print", "") == 1);
            break;
        case 2:
            check(
                PM_AddFiles(files.printList, CpmFile{"f" + n + ".pdf", std::to_string(-i), "pdf"}));
            break;
        case 3: {
            CsbFileList records;
            check(SB_getSortedCsbList(files.printList, records) == 1 &&
                  records.front().sequenceNum == -(i - 1));
            break;
        }
        default: check(SJP_ModifyXMLFile(files.profiles, "MAIL1", "Category", "c" + n) == 1); break;
        }
    }
    return failures;
}

TEST(Threads, EightThreadsOnFilesOfTheirOwn) {
    TempDir folder;
    std::vector<ThreadFiles> files;
    for (int t = 0; t < kThreads; ++t) {
        const std::string stem = folder.file("t" + std::to_string(t));
        files.push_back({stem + "-devices.xml", stem + "-printlist.xml", stem + "-profiles.xml"});
    }
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { failures[t] = workOn(files[t], t); });
    for (auto& thread : threads) thread.join();

    const int rounds = (kCallsPerThread - 2 + kCallKinds - 1) / kCallKinds;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
        EXPECT_EQ(deviceCount(files[t].directory), rounds) << "thread " << t;
        CStringList names;
        EXPECT_TRUE(PM_GetFileList(files[t].printList, names));
        EXPECT_EQ(names.size(), static_cast<std::size_t>(rounds)) << "thread " << t;
        CString category;
        EXPECT_TRUE(SJP_GetValueFromFile(files[t].profiles, "MAIL1", "Category", category));
        EXPECT_EQ(category.rfind("c" + std::to_string(t) + "-", 0), 0u) << category;
    }
}

// Cursors of their own on many threads, each one loading, editing and
// writing its document, and reading it back.
TEST(Threads, CursorsOnEveryThread) {
    TempDir folder;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string path = folder.file("c" + std::to_string(t) + ".xml");
            for (int i = 0; i < kCallsPerThread / 5; ++i) {
                CXmlCursor cursor;
                if (!cursor.ReadFromText("<r><a>1</a></r>") || !cursor.SeekElement("r") ||
                    !cursor.InsertChildElementAfter("b", std::to_string(i).c_str()) ||
                    !cursor.WriteToFile(path.c_str())) {
                    ++failures;
                    continue;
                }
                CXmlCursor reader;
                if (!reader.ReadFromFile(path.c_str()) ||
                    reader.DocumentText() != cursor.DocumentText())
                    ++failures;
                CXmlCursor bad;
                if (bad.ReadFromText("<r><unclosed></r>") || bad.ErrorText().empty()) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Threads that end while others go on working. Each brief thread leaves a
// failure record and a code-page converter of its own behind, and they must
// go with it without touching anything of the threads that remain.
TEST(Threads, ThreadsThatEndWhileOthersWork) {
    TempDir folder;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads / 2; ++t) {
        workers.emplace_back([&, t] {
            const std::string path = folder.file("w" + std::to_string(t) + ".xml");
            if (DIR_createVersionAndDevices(path, "") != 1) ++failures;
            for (int i = 0; !done; ++i) {
                const std::string id = "D" + std::to_string(i);
                if (DIR_createDevice(path, "printer", id, "name", "") != 1 ||
                    DIR_removeDevice(path, id) != 1)
                    ++failures;
            }
            if (deviceCount(path) != 0) ++failures;
        });
    }
    const std::string missing =
        folder.file("a file whose name is longer than any string kept in place.xml");
    for (int round = 0; round < 100; ++round) {
        std::vector<std::thread> brief;
        for (int b = 0; b < 4; ++b) {
            brief.emplace_back([&] {
                CString version;
                DIR_getVersion(missing, version);
                if (LastError().kind != ErrorKind::FileMissing || LastError().file != missing)
                    ++failures;
            });
        }
        for (auto& thread : brief) thread.join();
    }
    done = true;
    for (auto& thread : workers) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace zevxmlul::test
