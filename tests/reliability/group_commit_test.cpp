// Writers of one file in one process that wait behind its writer lock commit
// together: the calls lined up behind the lock holder run their steps on one
// document in arrival order and the file is written once. What each call
// returns, what it raises and the failure record it leaves on its own
// thread are what the same calls give one after another, and so is the file.
//
// The calls are lined up by a writer lock held by a child process: each
// starts on a thread of its own, a little after the one before, and all wait
// until the child is killed. The writes are counted with inotify (each
// replaces the file by a rename). POSIX only ("posix" label).

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "reliability_support.h"
#include "support/lock_holder.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

using Call = std::function<std::string(const std::string& path)>;

// Long enough for a thread to start and join the line before the next one.
constexpr std::chrono::milliseconds kLineUpGap{25};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What one call gave and the kind of failure it left on its thread:
// "result | kind".
std::string outcomeAndKind(const Call& call, const std::string& path) {
    ClearLastError();
    const std::string got = outcome([&] { return call(path); });
    return got + " | " + ErrorKindName(LastError().kind);
}

// The same with the failure's message: "result | kind | message", the path
// written as FILE.
std::string callRecord(const Call& call, const std::string& path) {
    const std::string got = outcomeAndKind(call, path);
    return got + " | " + replaceAll(LastErrorMessage(), path, "FILE");
}

// The files the folder holds and what path holds, for one comparison.
std::string folderState(const std::string& folder, const std::string& path) {
    return listFolder(folder) + "\n" + (fileExists(path) ? readFile(path) : "(missing)");
}

// Counts the renames that put a new content at path. The renames' first
// halves are watched too: inotify folds an event into the one before it when
// the two are alike, and the halves of one rename are not.
class WriteCounter {
public:
    explicit WriteCounter(const std::string& path)
        : m_name(std::filesystem::path(path).filename().string()),
          m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(m_fd, std::filesystem::path(path).parent_path().c_str(),
                            IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close(m_fd); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    int count() {
        alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) return m_count;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && m_name == event->name)
                    ++m_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string m_name;
    int m_fd;
    int m_count = 0;
};

std::vector<std::string> runOneAfterAnother(const std::vector<Call>& calls,
                                            const std::string& path) {
    std::vector<std::string> records;
    for (const Call& call : calls) records.push_back(callRecord(call, path));
    return records;
}

// Runs the calls on threads of their own, lined up in their order behind a
// writer lock another process holds until the last has started. holder is
// killed once they are lined up (by the caller when holder is given).
std::vector<std::string> runLinedUp(const std::vector<Call>& calls, const std::string& path,
                                    pid_t holder) {
    std::vector<std::string> records(calls.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        threads.emplace_back([&, i] { records[i] = callRecord(calls[i], path); });
        std::this_thread::sleep_for(kLineUpGap);
    }
    ::kill(holder, SIGKILL);
    for (std::thread& thread : threads) thread.join();
    return records;
}

std::string sjp(int code) { return result(code); }

Call modify(const char* internalName, const char* key, const char* value) {
    return
        [=](const std::string& p) { return sjp(SJP_ModifyXMLFile(p, internalName, key, value)); };
}

Call addProfile(const char* name, const char* internalName, const char* types = "pdf") {
    return [=](const std::string& p) {
        return sjp(SJP_AddNewProfile(p, name, "d", "1", internalName, "k", "m", "c", types));
    };
}

Call addFile(const char* name, const char* sequence = "9", const char* type = "pdf") {
    return [=](const std::string& p) {
        return result(PM_AddFiles(p, CpmFile{name, sequence, type}));
    };
}

Call addParameter(const char* name, const char* value, CStringList flags = {}) {
    return [=](const std::string& p) {
        return result(PM_AddParameter(p, CpmParameter{name, value, flags}));
    };
}

struct LinedUpCase {
    const char* name;
    const char* fixture;       // none: the file does not exist at first
    const char* startingText;  // instead of a fixture, when not null
    std::vector<Call> calls;
    int writes;  // how many times the lined-up calls write the file
};

void PrintTo(const LinedUpCase& row, std::ostream* out) { *out << row.name; }

std::vector<Call> manyFiles(int count) {
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i) {
        calls.push_back([i](const std::string& p) {
            return result(PM_AddFiles(p, CpmFile{"f" + std::to_string(i) + ".pdf", "1", "pdf"}));
        });
    }
    return calls;
}

const char kBadText[] = "bad\x01text";  // no XML character: refused half-way through an edit

const LinedUpCase kLinedUpCases[] = {
    {"Profiles",
     "profiles.xml",
     nullptr,
     {
         modify("MAIL1", "Category", "a longer category"), modify("NOPE", "Category", "x"),  // 77
         addProfile("Fax", "FAX1"), addProfile("Fax two", "FAX1"),  // 99: the call before took it
         modify("FAX1", "InternalName", "FAX2"), addProfile("Fax three", "FAX1"),  // free again
         addProfile("Pager", "PAGER1", kBadText),  // raises after adding part of it
         modify("PAGER1", "Category", "y"),        // 77: nothing of it stayed
         modify("MAIL1", "bad name", "v"),         // raises: no element name
         addProfile("Mail", "MAIL9"),              // 88
         modify("FOLDER1", "Category", "z"), modify("FAX2", "InternalName", "MAIL1"),  // 99
     },
     1},
    // Files made anew (by a profile given in the arguments, by converting
    // a profile text) and edited in between.
    {"ProfilesMadeAnew",
     nullptr,
     nullptr,
     {
         addProfile("Fax", "FAX1"),  // 33: no file yet
         [](const std::string& p) {
             return result(
                 SJP_AddNewProfile2NewXMLFile(p, "Fax", "d", "1", "FAX1", "k", "m", "c", "t"));
         },
         addProfile("Pager", "PAGER1"),
         [](const std::string& p) {
             return result(SJP_ConvertsSJPtoXML(fixture("profiles.sjp"), p));
         },
         addProfile("Pager", "PAGER1"),
         modify("FAX1", "Category", "x"),  // 77: the conversion replaced the file
     },
     1},
    {"Directory",
     "directory.xml",
     nullptr,
     {
         [](const std::string& p) {
             return result(DIR_createDevice(p, "printer", "D2", "Back", ""));
         },
         [](const std::string& p) { return result(DIR_createService(p, "D9", "S", "a", "")); },
         [](const std::string& p) { return result(DIR_createService(p, "D2", "S2", "scan", "")); },
         [](const std::string& p) {
             return result(DIR_createDevice(p, "printer", "D3", kBadText, ""));
         },
         [](const std::string& p) { return result(DIR_removeDevice(p, "D3")); },
         [](const std::string& p) { return result(DIR_removeService(p, "D1", "S1")); },
         [](const std::string& p) { return result(DIR_removeService(p, "D1", "S1")); },
         [](const std::string& p) { return result(DIR_createStatus2(p.c_str(), "D2", "ready")); },
         [](const std::string& p) {
             return result(DIR_createSubmenu2(p.c_str(), "D1", "G1", "G2", "a2"));
         },
         [](const std::string& p) { return result(DIR_removeDevice(p, "D2")); },
     },
     1},
    {"DirectoryMadeByTheFirstCall",
     nullptr,
     nullptr,
     {
         [](const std::string& p) { return result(DIR_createDevice(p, "printer", "D0", "n", "")); },
         [](const std::string& p) { return result(DIR_createVersionAndDevices(p, "")); },
         [](const std::string& p) { return result(DIR_createDevice(p, "printer", "D1", "n", "")); },
     },
     1},
    {"PrintList",
     "printlist.xml",
     nullptr,
     {
         addFile("c.pdf", "3"),
         addFile(kBadText),
         addParameter("mode", "fast", {"f1", "f2"}),
         addFile("d.pdf", "", ""),
     },
     1},
    {"PrintListFromNoFile",
     nullptr,
     nullptr,
     {addFile("a.pdf", "1"), addParameter("copies", "1"), addFile("b.pdf", "2")},
     1},
    // The copy of the unreadable list is taken before the new list is
    // written, and that write is made at once; the calls after it go on
    // from the new list.
    {"PrintListOverAnUnreadableOne",
     nullptr,
     "<printlist><files>",
     {addFile("a.pdf", "1"), addFile("b.pdf", "2"), addParameter("copies", "1")},
     2},
    {"MoreCallsThanOneGroupTakes", nullptr, nullptr, manyFiles(40), 2},
};

class LinedUpCalls : public ::testing::TestWithParam<LinedUpCase> {
protected:
    // What path holds before the calls.
    void prepare(const std::string& path) const {
        const LinedUpCase& row = GetParam();
        if (row.fixture != nullptr) writeFile(path, readFile(fixture(row.fixture)));
        if (row.startingText != nullptr) writeFile(path, row.startingText);
    }
};

TEST_P(LinedUpCalls, GiveWhatTheSameCallsGiveOneAfterAnother) {
    const LinedUpCase& row = GetParam();
    const TempDir serialFolder;
    const TempDir groupFolder;
    const std::string serialPath = serialFolder.file("file.xml");
    const std::string groupPath = groupFolder.file("file.xml");
    prepare(serialPath);
    prepare(groupPath);

    const std::vector<std::string> expected = runOneAfterAnother(row.calls, serialPath);

    WriteCounter writes(groupPath);
    // The lock of a missing file is its lock file, which the holder takes.
    const pid_t holder = holdLockInChild(groupPath);
    ASSERT_GT(holder, 0);
    const std::vector<std::string> got = runLinedUp(row.calls, groupPath, holder);
    killChild(holder);

    EXPECT_EQ(got, expected);
    EXPECT_EQ(folderState(groupFolder.path(), groupPath),
              folderState(serialFolder.path(), serialPath));
    EXPECT_EQ(writes.count(), row.writes);
}

INSTANTIATE_TEST_SUITE_P(GroupCommit, LinedUpCalls, ::testing::ValuesIn(kLinedUpCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A call of a group returns only once the file holds its edit: each looks
// at the file as soon as its call has returned.
TEST(GroupCommit, EachCallReturnsWithItsEditInTheFile) {
    const TempDir folder;
    const std::string path = folder.file("printlist.xml");
    std::vector<Call> calls;
    for (int i = 0; i < 12; ++i) {
        calls.push_back([i](const std::string& p) {
            const std::string name = "entry" + std::to_string(i) + ".pdf";
            const bool added = PM_AddFiles(p, CpmFile{name, "1", "pdf"});
            const bool inFile = readFile(p).find(">" + name + "<") != std::string::npos;
            return result(added) + (inFile ? "" : ", not in the file yet");
        });
    }
    WriteCounter writes(path);
    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);
    const std::vector<std::string> got = runLinedUp(calls, path, holder);
    killChild(holder);

    EXPECT_EQ(got, std::vector<std::string>(calls.size(), "true | none | "));
    EXPECT_EQ(writes.count(), 1);
}

// The group's one write fails (the file may not grow past its size): every
// call whose result rests on an edit it held raises that failure, with the
// same record on its own thread; a call that failed before any edit keeps
// its own result. The file stays as it was, with nothing beside it.
TEST(GroupCommit, AFailedWriteFailsEveryCallThatRestsOnIt) {
    const TempDir folder;
    const std::string path = folder.file("profiles.xml");
    writeFile(path, readFile(fixture("profiles.xml")));
    const std::string before = folderState(folder.path(), path);
    const std::vector<Call> calls = {
        modify("NOPE", "Category", "x"),
        modify("MAIL1", "Category", "a category longer than the old one"),
        modify("NOPE", "Category", "x"),
        addProfile("Fax", "FAX1"),
    };

    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);
    const long size = static_cast<long>(std::filesystem::file_size(path));
    const std::string got = inChildProcess(
        [&] {
            std::string all;
            for (const std::string& record : runLinedUp(calls, path, holder)) all += record + "\n";
            return all;
        },
        size);
    killChild(holder);

    const std::string noSuchProfile =
        "77 | not-found | FILE: no profile has the InternalName \"NOPE\"\n";
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> split;
        std::size_t start = 0;
        for (std::size_t end; (end = got.find('\n', start)) != std::string::npos; start = end + 1)
            split.push_back(got.substr(start, end - start + 1));
        return split;
    }();
    ASSERT_EQ(lines.size(), 4u) << got;
    EXPECT_EQ(lines[0], noSuchProfile);
    EXPECT_NE(lines[1].find("raised 0x"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" | write-failed | FILE"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], lines[1]);
    EXPECT_EQ(lines[3], lines[1]);
    EXPECT_EQ(folderState(folder.path(), path), before);
}

// Calls lined up behind a lock that stays taken keep the lock wait's rules,
// each on its own thread: they give up after the lock timeout, or when the
// host cancels lock waits, and the file stays as it was.
struct GivingUp {
    const char* name;
    int timeout;
    bool cancel;
    const char* raised;
};

void PrintTo(const GivingUp& row, std::ostream* out) { *out << row.name; }

class LinedUpCallsGivingUp : public ::testing::TestWithParam<GivingUp> {};

TEST_P(LinedUpCallsGivingUp, EachRaiseTheirOwnFailure) {
    const GivingUp& row = GetParam();
    const TempDir folder;
    const std::string path = folder.file("profiles.xml");
    writeFile(path, readFile(fixture("profiles.xml")));
    const std::string before = folderState(folder.path(), path);
    const LockWait wait(row.timeout);
    const pid_t holder = holdLockInChild(path);
    ASSERT_GT(holder, 0);

    std::vector<std::string> records(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < records.size(); ++i) {
        threads.emplace_back(
            [&, i] { records[i] = outcomeAndKind(modify("MAIL1", "Category", "x"), path); });
    }
    if (row.cancel) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        CancelLockWaits();
    }
    for (std::thread& thread : threads) thread.join();
    ResumeLockWaits();
    killChild(holder);

    const std::string expected = std::string("raised ") + row.raised + " | file-in-use";
    for (const std::string& record : records) EXPECT_EQ(record, expected);
    EXPECT_EQ(folderState(folder.path(), path), before);
}

INSTANTIATE_TEST_SUITE_P(GroupCommit, LinedUpCallsGivingUp,
                         ::testing::Values(GivingUp{"Timeout", 150, false, "0x80070020"},
                                           GivingUp{"Cancelled", -1, true, "0x80004004"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zevxmlul::test
