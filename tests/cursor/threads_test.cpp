// Cursors on different threads share nothing, and a failed load prints
// nothing on any thread.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cursor_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

// Malformed both as a file and as text.
const char* const kUnloadable[] = {
    "<a><b></a>",
    "<a>caf\xE9</a>",
    "<!DOCTYPE a [<!ENTITY e SYSTEM \"/no/such/file\">]><a>&e;</a><b/>",
    "<a xmlns:x=\"\"><x:b/></a><c/>",
};

// The loads run on a thread that has not used a cursor before, so error output silenced only for
// the main thread would show up in the capture.
TEST(Threads, AFailedLoadOnAFreshThreadPrintsNothing) {
    TempDir dir;
    testing::internal::CaptureStderr();
    std::thread worker([&] {
        // An encoding nobody knows is tried as a file only, apart from the list, whose entries are
        // also passed as text.
        writeFile(dir.file("bad.xml"),
                  "<?xml version=\"1.0\" encoding=\"X-NO-SUCH-CHARSET\"?><a/>");
        EXPECT_FALSE(CXmlCursor().ReadFromFile(dir.file("bad.xml").c_str()));
        for (const char* bytes : kUnloadable) {
            writeFile(dir.file("bad.xml"), bytes);
            CXmlCursor cursor;
            EXPECT_FALSE(cursor.ReadFromFile(dir.file("bad.xml").c_str())) << bytes;
            try {
                EXPECT_FALSE(cursor.ReadFromText(bytes)) << bytes;
            } catch (const _com_error&) {
                // text that is not UTF-8 may be refused before parsing
            }
        }
    });
    // The worker must finish before the capture ends, or late output would be missed. It also uses
    // dir by reference.
    worker.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// One thread's whole round: build, write, read back, fail a parse.
std::string roundTrip(const TempDir& dir, int thread, int round) {
    // Thread 3 in round 12 gets the id 3-12 and the file t3-12.xml, so threads can share one
    // folder without meeting in a file.
    const std::string id = std::to_string(thread) + "-" + std::to_string(round);
    const std::string path = dir.file("t" + id + ".xml");
    CXmlCursor cursor;
    // A returned text names the step that failed, and an empty one means the round went well.
    if (!cursor.ReadFromText(("<R" + std::to_string(thread) + "/>").c_str())) return "load " + id;
    cursor.SeekElement(nullptr);
    cursor.AssignAttribute("id", id.c_str());
    for (int i = 0; i < 5; ++i)
        cursor.InsertChildElementAfter("C", (id + "." + std::to_string(i)).c_str());
    cursor.WriteToFile(path.c_str());

    CXmlCursor reread;
    if (!reread.ReadFromFile(path.c_str())) return "reread " + id;
    reread.SeekElement(nullptr);
    if (reread.ElementAttribute("id") != id) return "attribute " + id;
    std::string texts;
    while (reread.SeekChildElement("C")) texts += reread.ChildElementText() + ";";
    // Each seek continues from the previous match, so the loop gathers the texts in document
    // order. For id 3-12 they run from 3-12.0; to 3-12.4; and a value from another thread or a
    // lost insert breaks the match.
    if (texts != id + ".0;" + id + ".1;" + id + ".2;" + id + ".3;" + id + ".4;")
        return "texts " + id;

    CXmlCursor broken;
    // Only the part before the dash is used, so thread 3 parses <x3></y>, whose tags do not match.
    const std::string bad = "<x" + id.substr(0, id.find('-')) + "></y>";
    if (broken.ReadFromText(bad.c_str())) return "parsed " + bad;
    // The reason must mention this thread's own tag. Error text shared between threads could name
    // another one.
    if (broken.ErrorText().find("x" + std::to_string(thread)) == std::string::npos)
        return "reason " + broken.ErrorText() + " for " + bad;
    return "";
}

TEST(Threads, CursorsOnSeparateThreadsDoNotDisturbEachOther) {
    TempDir dir;
    constexpr int kThreads = 8;
    // Sized before the threads start and never resized, so each worker can write its own slot
    // without a lock.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        workers.emplace_back([&, t] {
            for (int round = 0; round < 40 && failures[t].empty(); ++round)
                failures[t] = roundTrip(dir, t, round);
        });
    }
    for (auto& worker : workers) worker.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
}  // namespace zevxmlul::test
