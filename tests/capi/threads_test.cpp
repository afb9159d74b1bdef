// The C interface from many threads at once: each thread's failures stay its
// own, and handles and outputs of one thread never meet another's.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"
#include "zevxmlul/zevxmlul_c.h"

namespace {

using zevxmlul::test::TempDir;

// Starts eight threads that call the C interface at the same time, each mixing successful edits,
// failing calls and reads in a loop. Every thread edits a file of its own and reads one profile
// file made before the threads start. After each failing call it checks that the last error names
// its own file, which would break if threads shared that record. Faults are gathered per thread
// and judged only after all threads have been joined.
constexpr int kThreads = 8;
constexpr int kRounds = 40;

// Must be called right after the failing call on the same thread, since a later successful call
// clears the record.
std::string LastFile() {
    zevxmlul_error error;
    zevxmlul_last_error(&error);
    return error.file;
}

// One thread's work: edits of a file of its own, failing calls that name
// files of its own, and reads of a profile file that every thread shares.
void Work(const TempDir& dir, int index, const std::string& shared,
          std::vector<std::string>& faults) {
    const std::string own = dir.file("devices-" + std::to_string(index) + ".xml");
    const std::string missing = dir.file("missing-" + std::to_string(index) + ".xml");
    // Writes only to the vector handed to this thread, so gathering faults needs no lock.
    auto fault = [&](const std::string& what) { faults.push_back(what); };

    if (zevxmlul_DIR_createVersionAndDevices(own.c_str(), "") != 1) fault("create " + own);
    for (int round = 0; round < kRounds; ++round) {
        const std::string id = "D" + std::to_string(round);
        if (zevxmlul_DIR_createDevice(own.c_str(), "printer", id.c_str(), "n", nullptr) != 1)
            fault("device " + id);
        // The broken text makes this call fail in every round, so device X is never added. The ||
        // runs the call before LastFile reads its record.
        if (zevxmlul_DIR_createDevice(own.c_str(), "printer", "X", "caf\xC3\x28", nullptr) !=
                ZEVXMLUL_C_RAISED ||
            LastFile() != own)
            fault("raised call names " + LastFile());
        char* value = nullptr;
        if (zevxmlul_SJP_GetValueFromFile(missing.c_str(), "MAIL1", "Category", &value) != 0 ||
            value != nullptr || LastFile() != missing)
            fault("missing file names " + LastFile());

        zevxmlul_cursor* cursor = nullptr;
        if (zevxmlul_SJP_LoadXMLFile(shared.c_str(), &cursor) != 1) fault("load " + shared);
        if (zevxmlul_SJP_GetValue(cursor, "MAIL1", "Category", &value) != 1 ||
            std::string(value != nullptr ? value : "") != "mail")
            fault("shared value");
        zevxmlul_free(value);
        zevxmlul_cursor_free(cursor);
    }
}

TEST(Threads, CInterfaceKeepsEachThreadsFailuresAndHandlesApart) {
    TempDir dir;
    const std::string shared = dir.file("profiles.xml");
    ASSERT_EQ(zevxmlul_SJP_AddNewProfile2NewXMLFile(shared.c_str(), "Mail Room", "d", "1", "MAIL1",
                                                    "k", "smtp", "mail", "pdf"),
              1);

    // Sized in full before any thread starts, so the references handed out stay valid.
    std::vector<std::vector<std::string>> faults(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { Work(dir, i, shared, faults[i]); });
    // The threads use the folder and the fault lists by reference, so both must outlive them.
    for (std::thread& thread : threads) thread.join();

    // The message after << is built only when the expectation fails, so the first element is read
    // only from a list that has one.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(faults[i].empty()) << "thread " << i << ": " << faults[i][0];
    zevxmlul_strings names;
    ASSERT_EQ(zevxmlul_SJP_GetAllDestinationsFromFile(&names, shared.c_str()), 1);
    EXPECT_EQ(names.count, 1u);
    zevxmlul_strings_free(&names);
}

}  // namespace
