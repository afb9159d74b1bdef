// Threads that read one file while a thread of the same process and (on
// POSIX) another process add entries to it: readers share the cached tree,
// and every read sees one whole version of the file, never a tree in the
// middle of an edit. Each writer adds its entries one by one, so a whole
// version holds each writer's first entries, and a later read of the same
// thread never holds fewer of them.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

constexpr int kReaders = 6;
constexpr int kEntriesPerWriter = 40;

struct Family {
    const char* name;
    bool (*start)(const std::string& path);
    bool (*add)(const std::string& path, const std::string& id);
    // The entries a read found, in document order; false when it failed.
    bool (*read)(const std::string& path, std::vector<std::string>& ids);
};

const Family kProfiles = {
    "Profiles",
    [](const std::string& p) {
        return SJP_AddNewProfile2NewXMLFile(p, "First", "d", "1", "FIRST", "k", "m", "c", "t");
    },
    [](const std::string& p, const std::string& id) {
        return SJP_AddNewProfile(p, "P" + id, "d", "1", id, "k", "m", id, "t") ==
               SJP_RESULT_SUCCESS;
    },
    [](const std::string& p, std::vector<std::string>& ids) {
        CStringList names;
        if (SJP_GetAllDestinationsFromFile(names, p) != SJP_RESULT_SUCCESS) return false;
        for (const CString& name : names) {
            if (name == "FIRST") continue;
            // Through the key index the readers build while they share the tree.
            CString category;
            if (!SJP_GetValueFromFile(p, name, "Category", category) || category != name)
                return false;
            ids.push_back(name);
        }
        return true;
    }};

const Family kPrintList = {
    "PrintList",
    [](const std::string& p) {
        return PM_AddFiles(p, CpmFile{"first", "0", "pdf"});
    },
    [](const std::string& p, const std::string& id) {
        return PM_AddFiles(p, CpmFile{id, "1", "pdf"});
    },
    [](const std::string& p, std::vector<std::string>& ids) {
        CStringList names;
        CsbFileList records;
        if (!PM_GetFileList(p, names) || SB_getListOfFilesAndXMLCode(p, records) != 1) return false;
        // Two calls, two versions: the later has at least the earlier's.
        if (records.size() < names.size()) return false;
        for (const CString& name : names)
            if (name != "first") ids.push_back(name);
        return true;
    }};

// The entries of one writer ("t" or "p" and a number) that a read holds:
// whole when they are that writer's first ones, each once (in whatever
// order the family keeps them).
bool IsFirstRunOf(const std::vector<std::string>& ids, char writer, std::size_t& count) {
    std::set<std::string> found;
    for (const std::string& id : ids)
        if (!id.empty() && id[0] == writer && !found.insert(id).second) return false;
    count = found.size();
    for (std::size_t i = 0; i < count; ++i)
        if (found.count(writer + std::to_string(i)) == 0) return false;
    return true;
}

void AddEntries(const Family& family, const std::string& path, char writer,
                std::atomic<int>& failures) {
    for (int i = 0; i < kEntriesPerWriter; ++i)
        if (!family.add(path, writer + std::to_string(i))) ++failures;
}

void ReadWhileWritersAdd(const Family& family) {
#ifdef _WIN32
    // Each read opens the file, and on Windows a file open anywhere cannot be
    // replaced: the writer waits out readers that come and go, but readers
    // that never pause hold it off until the lock timeout (FileInUse).
    GTEST_SKIP() << "readers that never pause hold off a replacement on Windows";
#endif
    TempDir dir;
    const std::string path = dir.file("shared.xml");
    ASSERT_TRUE(family.start(path));
    std::atomic<int> writeFailures{0};

#ifndef _WIN32
    // Forked before any thread starts, and let go once the readers run.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(gate[1]);
        char ignored;
        [[maybe_unused]] const ssize_t opened = ::read(gate[0], &ignored, 1);
        std::atomic<int> failures{0};
        AddEntries(family, path, 'p', failures);
        ::_exit(failures == 0 ? 0 : 1);
    }
    ::close(gate[0]);
#endif

    std::atomic<bool> writing{true};
    std::mutex firstMutex;
    std::string first;  // what the first faulty read found
    const auto fault = [&](const std::string& what) {
        const std::lock_guard<std::mutex> hold(firstMutex);
        if (first.empty()) first = what;
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            std::map<char, std::size_t> seen{{'t', 0}, {'p', 0}};
            do {
                std::vector<std::string> ids;
                if (!family.read(path, ids)) {
                    fault(std::string("a read failed: ") + LastErrorMessage());
                    continue;
                }
                for (auto& [writer, before] : seen) {
                    std::size_t count = 0;
                    if (!IsFirstRunOf(ids, writer, count))
                        fault(std::string("not a first run of ") + writer);
                    if (count < before) fault(std::string("fewer entries of ") + writer);
                    before = count;
                }
            } while (writing);
        });
    }
#ifndef _WIN32
    ::close(gate[1]);
#endif
    AddEntries(family, path, 't', writeFailures);
#ifndef _WIN32
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
    writing = false;
    for (std::thread& reader : readers) reader.join();

    EXPECT_EQ(writeFailures.load(), 0);
    EXPECT_EQ(first, "");
    std::vector<std::string> ids;
    ASSERT_TRUE(family.read(path, ids));
    std::size_t count = 0;
    EXPECT_TRUE(IsFirstRunOf(ids, 't', count));
    EXPECT_EQ(count, static_cast<std::size_t>(kEntriesPerWriter));
#ifndef _WIN32
    EXPECT_TRUE(IsFirstRunOf(ids, 'p', count));
    EXPECT_EQ(count, static_cast<std::size_t>(kEntriesPerWriter));
#endif
}

TEST(Threads, ProfileReadersSeeWholeVersionsWhileWritersAdd) { ReadWhileWritersAdd(kProfiles); }

TEST(Threads, PrintListReadersSeeWholeVersionsWhileWritersAdd) { ReadWhileWritersAdd(kPrintList); }

// Readers that take their file's tree again and again (without the cache's
// lock, as the same tree as at their last call) while another thread keeps
// making the cache let go of it: no reader takes a tree the cache has let
// go of, and each read gives the file's value (AddressSanitizer and
// ThreadSanitizer see a tree freed under a reader).
TEST(Threads, ReadersTakeTheirTreeAgainWhileTheCacheLetsItGo) {
    TempDir dir;
    const std::string path = dir.file("again.xml");
    ASSERT_TRUE(kProfiles.start(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a settled stamp
    const std::size_t limit =
        DocumentCacheLimit() != 0 ? DocumentCacheLimit() : kDefaultDocumentCacheLimit;
    std::atomic<bool> reading{true};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            while (reading) {
                CString category;
                if (!SJP_GetValueFromFile(path, "FIRST", "Category", category) || category != "c")
                    ++failures;
            }
        });
    }
    const std::size_t before = DocumentCacheLimit();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        SetDocumentCacheLimit(round % 2 == 0 ? 0 : limit);
        std::this_thread::sleep_for(std::chrono::microseconds(round % 2 == 0 ? 10 : 200));
    }
    SetDocumentCacheLimit(before);
    reading = false;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace zevxmlul::test
