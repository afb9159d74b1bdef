// Memory running out at every allocation of a call: for each writing export,
// a read of each family and the file check, on small files, the k-th allocation of the call
// fails (once, and from then on) for k = 1, 2, ... until the call gets
// through. Each run either does what the call does without failures, or
// raises E_OUTOFMEMORY with the record to say so and leaves the folder byte
// for byte as it was: no file changed, no copy of an unreadable list, no
// temporary. Under AddressSanitizer the runs also show that nothing leaks.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>

#include "allocation_failure.h"
#include "frame/last_error.h"
#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"
#include "zevxmlul/zevxmlul_c.h"

namespace zevxmlul::test {
namespace {

using Folder = std::map<std::string, std::string>;

// Every file of the folder with its bytes; lock files left out.
Folder Snapshot(const TempDir& dir) {
    Folder folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (isLockFileName(name)) continue;
        folder[name] = entry.is_regular_file() ? readFile(entry.path().string()) : "<not a file>";
    }
    return folder;
}

// How many descriptors the process has open: a run that ends with more left
// one open (a lock still held, a file not closed).
long OpenDescriptors() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::string Describe(const Folder& folder) {
    std::string text;
    for (const auto& [name, bytes] : folder)
        text += name + " (" + std::to_string(bytes.size()) + ")\n";
    return text;
}

// What a call works with and gives, made before allocations fail: while
// they do, only the call itself runs (arguments moved in, literals short
// enough to need no memory), and its outputs are read afterwards.
struct Args {
    std::string path;  // "f.xml" in the folder
    std::string sjp;   // "fax.sjp" in the folder
    int code = -999;
    CString text;
    CStringList list;
    CsbFileList records;
    bool cEntry = false;  // code is a C entry's result

    CString takePath() { return std::move(path); }

    std::string describe() const {
        std::string description = std::to_string(code) + " " + text + " ";
        for (const CString& item : list) description += item + ";";
        for (const CsbFile& record : records)
            description += record.GetFileName() + "/" + std::to_string(record.sequenceNum) + "/" +
                           record.GetFileType() + ";";
        return description;
    }
};

const CpmParameter kParameter{"n", "v", {"f1", "f2"}};
const CpmFile kFile{"c.pdf", "3", "pdf"};

struct Call {
    const char* name;
    // Puts the call's files into the folder; "f.xml" is the one it works on.
    std::function<void(const TempDir&)> setUp;
    std::function<void(Args&)> run;
};

void CopyFixture(const TempDir& dir, const char* name, const char* as = "f.xml") {
    writeFile(dir.file(as), readFile(fixture(name)));
}

std::function<void(const TempDir&)> From(const char* fixtureName) {
    return [fixtureName](const TempDir& dir) { CopyFixture(dir, fixtureName); };
}

void Nothing(const TempDir&) {}

// The report goes with the call: what it found is told by its count alone,
// which needs no memory once the call is over.
void CountFindings(Args& a) {
    a.code = static_cast<int>(CheckFile(a.path.c_str()).findings.size());
}

const Call kCalls[] = {
    // Directories.
    {"DIR_createVersionAndDevices", Nothing,
     [](Args& a) { a.code = DIR_createVersionAndDevices(a.takePath(), ""); }},
    {"DIR_createDevice", From("directory.xml"),
     [](Args& a) { a.code = DIR_createDevice(a.takePath(), "fax", "D2", "Back", ""); }},
    {"DIR_createDevice on no file", Nothing,
     [](Args& a) { a.code = DIR_createDevice(a.takePath(), "fax", "D2", "Back", ""); }},
    {"DIR_createDeviceWithStatus", From("directory.xml"),
     [](Args& a) {
         a.code = DIR_createDeviceWithStatus(a.takePath(), "fax", "go", "D2", "Back", "ok");
     }},
    {"DIR_removeDevice", From("directory.xml"),
     [](Args& a) { a.code = DIR_removeDevice(a.takePath(), "D1"); }},
    {"DIR_createService", From("directory.xml"),
     [](Args& a) { a.code = DIR_createService(a.takePath(), "D1", "S2", "scan", ""); }},
    {"DIR_removeService", From("directory.xml"),
     [](Args& a) { a.code = DIR_removeService(a.takePath(), "D1", "S1"); }},
    {"DIR_createStatus2", From("directory.xml"),
     [](Args& a) { a.code = DIR_createStatus2(a.path.c_str(), "D1", "reset"); }},
    {"DIR_createSettings", From("directory.xml"),
     [](Args& a) { a.code = DIR_createSettings(a.takePath(), "D1", "G2", "tray"); }},
    {"DIR_createSettingsWithSubmenu2", From("directory.xml"),
     [](Args& a) { a.code = DIR_createSettingsWithSubmenu2(a.path.c_str(), "D1", "G3"); }},
    {"DIR_createSubmenu2", From("directory.xml"),
     [](Args& a) { a.code = DIR_createSubmenu2(a.path.c_str(), "D1", "G1", "M1", "open"); }},
    {"DIR_getVersion", From("directory.xml"),
     [](Args& a) { a.code = DIR_getVersion(a.takePath(), a.text); }},
    // Print lists.
    {"PM_AddParameter", From("printlist.xml"),
     [](Args& a) { a.code = PM_AddParameter(a.takePath(), kParameter); }},
    {"PM_AddFiles", From("printlist.xml"),
     [](Args& a) { a.code = PM_AddFiles(a.takePath(), kFile); }},
    {"PM_AddFiles on a list that is not well-formed",
     [](const TempDir& dir) { writeFile(dir.file("f.xml"), "<printlist><files>"); },
     [](Args& a) { a.code = PM_AddFiles(a.takePath(), kFile); }},
    {"zevxmlul_PM_AddFiles", From("printlist.xml"),
     [](Args& a) {
         a.cEntry = true;
         a.code = zevxmlul_PM_AddFiles(a.path.c_str(), "c.pdf", "3", "pdf");
     }},
    {"PM_GetFileList", From("printlist.xml"),
     [](Args& a) { a.code = PM_GetFileList(a.takePath(), a.list); }},
    // File records.
    {"SB_getSortedCsbList", From("printlist.xml"),
     [](Args& a) { a.code = SB_getSortedCsbList(a.takePath(), a.records); }},
    // Profiles.
    {"SJP_ConvertsSJPtoXML",
     [](const TempDir& dir) {
         CopyFixture(dir, "profiles.xml");
         CopyFixture(dir, "fax.sjp", "fax.sjp");
     },
     [](Args& a) { a.code = SJP_ConvertsSJPtoXML(std::move(a.sjp), a.takePath()); }},
    {"SJP_AddNewProfile2NewXMLFile", Nothing,
     [](Args& a) {
         a.code = SJP_AddNewProfile2NewXMLFile(a.takePath(), "Fax", "d", "1", "FAX1", "k", "m", "c",
                                               "pdf");
     }},
    {"SJP_AddNewProfile", From("profiles.xml"),
     [](Args& a) {
         a.code = SJP_AddNewProfile(a.takePath(), "Fax", "d", "1", "FAX1", "k", "m", "c", "pdf");
     }},
    {"SJP_ModifyXMLFile", From("profiles.xml"),
     [](Args& a) { a.code = SJP_ModifyXMLFile(a.takePath(), "MAIL1", "Category", "x"); }},
    // A host's own cursor.
    {"CXmlCursor", From("directory.xml"),
     [](Args& a) {
         CXmlCursor cursor;
         a.code = cursor.ReadFromFile(a.path.c_str()) && cursor.SeekElement("DEVICES") &&
                  cursor.SeekChildElement("DEVICE") && cursor.DescendIntoChild() &&
                  cursor.SeekChildElement("NAME") && cursor.ReplaceChildElementText("Reception") &&
                  cursor.InsertChildElementAfter("NOTE", "n") && cursor.WriteToFile(a.path.c_str());
         a.text = cursor.ChildElementText();
     }},
    {"SJP_GetAllValues", From("profiles.xml"),
     [](Args& a) { a.code = SJP_GetAllValues(a.takePath(), "MAIL1", a.list); }},
    // The file check: a clean file of each family, and findings placed by
    // the pass over the bytes.
    {"CheckFile on a directory", From("directory.xml"), CountFindings},
    {"CheckFile on a print list", From("printlist.xml"), CountFindings},
    {"CheckFile on profiles", From("profiles.xml"), CountFindings},
    {"CheckFile with a repeated identifier",
     [](const TempDir& dir) {
         writeFile(dir.file("f.xml"),
                   "<DEVICES>\n<DEVICE><DEVICEID>D</DEVICEID><NAME>a</NAME></DEVICE>\n"
                   "<DEVICE><DEVICEID>D</DEVICEID><NAME>b</NAME></DEVICE>\n</DEVICES>\n");
     },
     CountFindings},
#if !defined(__SANITIZE_ADDRESS__)
    // The schema validator, for a file that differs from its schema.
    // libxml2 2.9.14 loses the message it was putting together when memory
    // runs out in the middle (xmlStrncat drops its string on a failed
    // realloc), so this scenario is left out of the leak-checked build.
    {"CheckFile with the schema validator",
     [](const TempDir& dir) {
         writeFile(dir.file("f.xml"),
                   "<DEVICES><DEVICE><DEVICEID>D</DEVICEID></DEVICE>\n"
                   "<DEVICE><DEVICEID>D</DEVICEID><NOTE/></DEVICE></DEVICES>\n");
     },
     CountFindings},
#endif
};

Args ArgsIn(const TempDir& dir) {
    Args args;
    args.path = dir.file("f.xml");
    args.sjp = dir.file("fax.sjp");
    return args;
}

// What one run did; empty when it kept to the rule. Allocations fail from
// the time it is called until the call returns.
std::string Judge(const Call& call, const std::string& expected, const Folder& before,
                  const Folder& afterSuccess, const TempDir& dir, Args& args) {
    bool raisedOutOfMemory = false;
    std::string otherException;
    try {
        call.run(args);
    } catch (const _com_error& error) {
        if (error.Error() == E_OUTOFMEMORY) {
            raisedOutOfMemory = true;
        } else {
            DisarmAllocationFailure();
            otherException = std::string("raised ") + error.what() + " instead of E_OUTOFMEMORY";
        }
    } catch (const std::exception& error) {
        DisarmAllocationFailure();
        otherException = std::string("let out ") + typeid(error).name() + ": " + error.what();
    }
    const AllocationFailureOutcome allocations = DisarmAllocationFailure();
    if (!otherException.empty()) return otherException;
    if (args.cEntry && args.code == ZEVXMLUL_C_RAISED) {
        zevxmlul_error error{};
        zevxmlul_last_error(&error);
        if (error.kind != ZEVXMLUL_ERROR_OUT_OF_MEMORY)
            return "C entry raised kind " + std::to_string(error.kind) + ": " + error.message;
        raisedOutOfMemory = true;
    }
    const Folder after = Snapshot(dir);
    if (raisedOutOfMemory) {
        if (LastError().kind != ErrorKind::OutOfMemory || LastError().hr != E_OUTOFMEMORY)
            return std::string("E_OUTOFMEMORY recorded as ") + ErrorKindName(LastError().kind) +
                   ": " + LastErrorMessage();
        if (after != before) return "raised, but the folder changed:\n" + Describe(after);
        return {};
    }
    const std::string got = args.describe();
    if (got != expected)
        return "gave \"" + got + "\" instead of \"" + expected + "\" (" +
               std::to_string(allocations.failed) + " allocations failed)";
    if (after != afterSuccess) return "succeeded, but the folder holds:\n" + Describe(after);
    return {};
}

// Runs call with the k-th allocation failing, k = 1, 2, ..., until a run
// meets no failure; the number of runs.
long RunWithEveryFailure(const Call& call, bool persistent, const std::string& expected,
                         const Folder& afterSuccess) {
    constexpr long kMostAllocations = 100000;
    for (long k = 1; k <= kMostAllocations; ++k) {
        TempDir dir;
        call.setUp(dir);
        const Folder before = Snapshot(dir);
        Args args = ArgsIn(dir);
        const long descriptors = OpenDescriptors();
        ClearLastError();
        ArmAllocationFailure(k, persistent);
        std::string verdict = Judge(call, expected, before, afterSuccess, dir, args);
        const AllocationFailureOutcome allocations = DisarmAllocationFailure();
        if (verdict.empty() && OpenDescriptors() != descriptors) verdict = "left a descriptor open";
        if (!verdict.empty()) {
            ADD_FAILURE() << call.name << ", allocation " << k
                          << (persistent ? " and all after it" : "") << " failing: " << verdict;
            return k;
        }
        if (allocations.failed == 0) return k;
    }
    ADD_FAILURE() << call.name << " never got through";
    return kMostAllocations;
}

class EveryAllocationFailing : public ::testing::TestWithParam<Call> {};

TEST_P(EveryAllocationFailing, RaisesOutOfMemoryAndChangesNothing) {
    const Call& call = GetParam();
    // Without failures first: what the call does, and everything it sets
    // up once per process (libxml2, the thread's record) is set up.
    std::string expected;
    Folder afterSuccess;
    for (int round = 0; round < 2; ++round) {
        TempDir dir;
        call.setUp(dir);
        Args args = ArgsIn(dir);
        call.run(args);
        expected = args.describe();
        afterSuccess = Snapshot(dir);
    }
    for (const bool persistent : {false, true}) {
        const long runs = RunWithEveryFailure(call, persistent, expected, afterSuccess);
        RecordProperty(persistent ? "runs_persistent" : "runs_once", std::to_string(runs));
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, EveryAllocationFailing, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call>& param) {
                             std::string name;
                             for (const char c : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Recording the failure needs no memory: with every allocation failing from
// the start the record still says what happened.
TEST(OutOfMemoryRecord, IsMadeWithoutMemory) {
    TempDir dir;
    CopyFixture(dir, "printlist.xml");
    const std::string path = dir.file("f.xml");
    const std::string before = readFile(path);
    std::string hresult;
    CString argument = path;
    ArmAllocationFailure(1, true);
    try {
        PM_AddFiles(std::move(argument), kFile);
    } catch (const _com_error& error) {
        hresult = hex(error.Error());
    }
    DisarmAllocationFailure();
    EXPECT_EQ(hresult, hex(E_OUTOFMEMORY));
    EXPECT_EQ(LastError().kind, ErrorKind::OutOfMemory);
    EXPECT_EQ(LastError().hr, E_OUTOFMEMORY);
    EXPECT_NE(std::string(LastErrorMessage()).find("out of memory"), std::string::npos)
        << LastErrorMessage();
    EXPECT_EQ(readFile(path), before);
}

// Without any memory at all, the record keeps what fits the room it has,
// and leaves out what does not rather than cut it.
TEST(OutOfMemoryRecord, KeepsWhatFitsItsRoom) {
    const std::string path(300, 'p');
    ClearLastError();  // the thread's record, with its room, is made at its first use
    ArmAllocationFailure(1, true);
    frame::RecordOutOfMemory(path, "out of memory while loading");
    DisarmAllocationFailure();
    EXPECT_EQ(LastError().kind, ErrorKind::OutOfMemory);
    EXPECT_EQ(LastError().file, path);
    EXPECT_EQ(LastError().message, "out of memory while loading");
    EXPECT_EQ(LastErrorMessage(), path + ": out of memory while loading");

    const std::string longPath(5000, 'q');
    ArmAllocationFailure(1, true);
    frame::RecordOutOfMemory(longPath);
    DisarmAllocationFailure();
    EXPECT_EQ(LastError().hr, E_OUTOFMEMORY);
    EXPECT_EQ(LastError().file, "");
    EXPECT_STREQ(LastErrorMessage(), "out of memory");
}

TEST(OutOfMemoryRecord, TheExceptionNeedsNoMemory) {
    ArmAllocationFailure(1, true);
    const _com_error error(E_OUTOFMEMORY);
    DisarmAllocationFailure();
    EXPECT_STREQ(error.what(), "HRESULT 0x8007000E (out of memory)");
}

}  // namespace
}  // namespace zevxmlul::test
