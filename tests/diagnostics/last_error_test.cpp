// The per-thread record of the last failure: what each kind of failure puts
// there, that success leaves it alone, that threads keep their own, and that
// the raised _com_error says the same as the record.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// Drives library calls into failure and checks the record that LastError and LastErrorMessage then
// give for the calling thread. A table of failures feeds one parameterised test, which clears the
// record, runs a row's call in a fresh folder, catches a possible _com_error and compares kind,
// file, position and text. The separate tests after it cover the record's life: empty at the
// start, untouched by success, one for each thread, and apart from the cursor's own ErrorText.
struct FailureCase {
    // Also becomes part of the test's name through caseName, so two rows must still differ once
    // punctuation and spaces have turned into underscores.
    const char* name;
    // Prepares the folder and makes the failing call.
    std::function<void(const TempDir& dir)> fail;
    ErrorKind kind;
    // File the record names, relative to the folder; "" when none.
    const char* file;
    // True when the call must end in a _com_error; false when it must return normally and leave
    // its reason in the record alone.
    bool raises;
    // Zero means that no position is expected. A line with column 0 means that only the line is
    // known, which changes the expected prefix of the message.
    int line = 0;
    int column = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase; without it a failing row would be printed as raw bytes.
void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

// The result is dropped and the cursor dies on return; the checks can still read the failure
// because the record belongs to the thread, not to the cursor.
void readFile(const TempDir& dir, const char* name) {
    CXmlCursor cursor;
    cursor.ReadFromFile(dir.file(name).c_str());
}

// Built on the first call, so the table is ready when the suite is instantiated during static
// initialisation. Rows that leave out the last two fields expect no position.
const std::vector<FailureCase>& failureCases() {
    static const std::vector<FailureCase> cases = {
        {"missing file", [](const TempDir& dir) { readFile(dir, "missing.xml"); },
         ErrorKind::FileMissing, "missing.xml", false},
        {"missing folder", [](const TempDir& dir) { readFile(dir, "nowhere/a.xml"); },
         ErrorKind::FileMissing, "nowhere/a.xml", false},
        {"folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.file("sub"));
             readFile(dir, "sub");
         },
         ErrorKind::NotReadable, "sub", false},
        {"malformed file",
         [](const TempDir& dir) {
             writeFile(dir.file("bad.xml"), "<a>\n<b></a>\n");
             readFile(dir, "bad.xml");
         },
         ErrorKind::NotWellFormed, "bad.xml", false, 2, 8},
        {"malformed text",
         [](const TempDir&) {
             CXmlCursor cursor;
             cursor.ReadFromText("<a>\n<b x='1' x='2'/></a>");
         },
         ErrorKind::NotWellFormed, "", false, 2, 15},
        {"file cut short",
         [](const TempDir& dir) {
             writeFile(dir.file("short.xml"), "<a>\n  <b>text</b>\n");
             readFile(dir, "short.xml");
         },
         ErrorKind::NotWellFormed, "short.xml", false, 3, 1},
        {"text not UTF-8",
         [](const TempDir&) {
             CXmlCursor cursor;
             cursor.SeekElement("\xff");
         },
         ErrorKind::BadArgument, "", true},
        {"zero byte in an argument",
         [](const TempDir& dir) {
             // The zero byte is appended as a counted string, since within a plain literal it
             // would end the path and the call would see an ordinary name.
             DIR_createVersionAndDevices(dir.file("d.xml") + std::string(1, '\0'), "");
         },
         ErrorKind::BadArgument, "", true},
        {"write into a missing folder",
         [](const TempDir& dir) { DIR_createVersionAndDevices(dir.file("nowhere/d.xml"), ""); },
         ErrorKind::WriteFailed, "nowhere/d.xml", true},
        {"write over a folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.file("sub"));
             DIR_createVersionAndDevices(dir.file("sub"), "");
         },
         ErrorKind::WriteFailed, "sub", true},
        {"no position",
         [](const TempDir&) {
             CXmlCursor cursor;
             cursor.ElementName();
         },
         ErrorKind::Internal, "", true},
        // Failures that a result reports alone record why as well.
        {"print list without file entries",
         [](const TempDir& dir) {
             writeFile(dir.file("list.xml"), "<printlist><parameters/><files/></printlist>");
             CsbFileList records;
             SB_getSortedCsbList(dir.file("list.xml"), records);
         },
         ErrorKind::Empty, "list.xml", false},
        {"print list without files after parameters",
         [](const TempDir& dir) {
             writeFile(dir.file("list.xml"), "<printlist><files/><parameters/></printlist>");
             PM_AddFiles(dir.file("list.xml"), CpmFile{"a.pdf", "1", "pdf"});
         },
         ErrorKind::WrongDocument, "list.xml", false},
        {"print list entry without a file name",
         [](const TempDir& dir) {
             // The list is never written here, so the failure rests on the empty file name; the
             // record names the list all the same.
             PM_AddFiles(dir.file("list.xml"), CpmFile{"", "1", "pdf"});
         },
         ErrorKind::BadArgument, "list.xml", false},
        {"empty record list",
         [](const TempDir&) {
             CsbFileList records;
             SB_sortListBySequenceNum(records);
         },
         ErrorKind::Empty, "", false},
        {"no record with the sequence number",
         [](const TempDir&) {
             // One default record is enough to get past the empty-list failure of the row above,
             // so the search itself must miss number 7.
             CsbFileList records(1);
             CString name;
             SB_getFilegivenSeq(records, 7, name);
         },
         ErrorKind::NotFound, "", false},
        {"profile file without profiles",
         [](const TempDir& dir) {
             writeFile(dir.file("p.xml"), "<MASTER.DESTINATION.XML.FILE/>");
             CStringList names;
             SJP_GetAllDestinationsFromFile(names, dir.file("p.xml"));
         },
         ErrorKind::Empty, "p.xml", false},
        {"profile without InternalName",
         [](const TempDir& dir) {
             // A has its InternalName and B has none: one incomplete profile is enough to make the
             // whole file the wrong document.
             writeFile(dir.file("p.xml"), "<M><A><InternalName>A1</InternalName></A><B/></M>");
             CStringList names;
             SJP_GetAllDestinationsFromFile(names, dir.file("p.xml"));
         },
         ErrorKind::WrongDocument, "p.xml", false},
        {"no such profile",
         [](const TempDir& dir) {
             writeFile(dir.file("p.xml"), "<M><A><InternalName>A1</InternalName></A></M>");
             SJP_ModifyXMLFile(dir.file("p.xml"), "B1", "Category", "x");
         },
         ErrorKind::NotFound, "p.xml", false},
        {"InternalName taken",
         [](const TempDir& dir) {
             // The fifth argument, A1, is the InternalName that the file's only profile already
             // holds.
             writeFile(dir.file("p.xml"), "<M><A><InternalName>A1</InternalName></A></M>");
             SJP_AddNewProfile(dir.file("p.xml"), "B", "d", "1", "A1", "k", "m", "c", "t");
         },
         ErrorKind::BadArgument, "p.xml", false},
        {"null profile handle",
         [](const TempDir&) {
             CString value;
             SJP_GetValue(nullptr, "A1", "Category", value);
         },
         ErrorKind::BadArgument, "", false},
        {"no such device",
         [](const TempDir& dir) {
             // The file has to exist first, otherwise the missing device would not be what fails.
             DIR_createVersionAndDevices(dir.file("d.xml"), "");
             DIR_removeDevice(dir.file("d.xml"), "D9");
         },
         ErrorKind::NotFound, "d.xml", false},
        {"file not valid in its encoding, in one line",
         [](const TempDir& dir) {
             // The byte E9 is no valid UTF-8 before "!", and it stands at column 7, after "<a>"
             // and "caf". The newline behind it tests that the recorded message still comes out as
             // one line.
             writeFile(dir.file("latin.xml"), "<a>caf\xE9!\n</a>\n");
             readFile(dir, "latin.xml");
         },
         ErrorKind::NotWellFormed, "latin.xml", false, 1, 7},
        {"past a limit of the library",
         [](const TempDir& dir) {
             std::string many = "<!DOCTYPE r [<!ATTLIST e";
             for (int i = 0; i < 65; ++i) many += " a" + std::to_string(i) + " CDATA 'v'";
             writeFile(dir.file("many.xml"), many + ">]>\n<r><e/></r>\n");
             readFile(dir, "many.xml");
         },
         ErrorKind::LimitExceeded, "many.xml", true, 1},
#ifdef _WIN32
        {"path byte the code page cannot convert",
         [](const TempDir& dir) {
             // The code page outlives the call, so the old one is kept and put back on both ways
             // out; otherwise later tests would run under UTF-8.
             const std::string previous = CodePage();
             SetCodePage("UTF-8");
             try {
                 DIR_createVersionAndDevices(dir.file("bad\xFF.xml"), "");
             } catch (...) {
                 SetCodePage(previous.c_str());
                 // Thrown on after the restore, because the test itself has to see the error: this
                 // row expects a raise.
                 throw;
             }
             SetCodePage(previous.c_str());
         },
         ErrorKind::BadArgument, "bad\xFF.xml", true},
#endif
    };
    return cases;
}

// GoogleTest makes a new fixture for each row, so files written by one row cannot be found by the
// next.
class LastFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    // Success does not reset the record, so without this a failure left by an earlier test could
    // pass for the one under test.
    void SetUp() override { ClearLastError(); }
    TempDir dir;
};

TEST_P(LastFailure, RecordsKindFileAndReason) {
    const FailureCase& row = GetParam();
    // Stays empty unless something was raised, and so doubles as the flag compared with the row's
    // raises.
    std::string raisedText;
    try {
        row.fail(dir);
    } catch (const _com_error& error) {
        raisedText = error.what();
    }
    EXPECT_EQ(!raisedText.empty(), row.raises);

    const ErrorRecord& record = LastError();
    // Compared by name so that a mismatch prints words; the std::string makes it a comparison of
    // text rather than of pointers.
    EXPECT_EQ(ErrorKindName(record.kind), std::string(ErrorKindName(row.kind)));
    // An empty name is kept empty here, as dir.file would turn it into a path inside the folder.
    EXPECT_EQ(record.file, *row.file == '\0' ? std::string() : dir.file(row.file));
    EXPECT_EQ(record.line, row.line);
    EXPECT_EQ(record.column, row.column);
    EXPECT_FALSE(record.message.empty());
    EXPECT_EQ(record.message.find_first_of("\r\n"), std::string::npos) << record.message;
    EXPECT_NE(record.hr, S_OK);

    const std::string text = LastErrorMessage();
    std::string prefix = record.file.empty() ? std::string() : record.file + ":";
    if (row.line != 0 && row.column == 0)
        prefix += std::to_string(row.line) + ":";
    else if (row.line != 0)
        prefix = record.file.empty()
                     ? "line " + std::to_string(row.line) + ", column " + std::to_string(row.column)
                     : prefix + std::to_string(row.line) + ":" + std::to_string(row.column) + ":";
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    EXPECT_NE(text.find(record.message), std::string::npos) << text;
    // The raised error carries the same file and reason.
    if (row.raises) {
        EXPECT_NE(raisedText.find(text), std::string::npos) << raisedText;
    }
}

// GoogleTest takes only letters, digits and underscores in these names, so "encoding, in" becomes
// "encoding__in". The cast matters because isalnum is undefined for negative char values.
std::string caseName(const ::testing::TestParamInfo<FailureCase>& row) {
    std::string name = row.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Failures, LastFailure, ::testing::ValuesIn(failureCases()), caseName);

TEST(LastFailureRecord, StartsEmptyAndClears) {
    // A new thread has a record that no earlier test has touched, which the main thread cannot
    // promise.
    std::thread([] {
        EXPECT_EQ(LastError().kind, ErrorKind::None);
        EXPECT_STREQ(LastErrorMessage(), "");
        CXmlCursor cursor;
        cursor.ReadFromText("<a>");
        EXPECT_EQ(LastError().kind, ErrorKind::NotWellFormed);
        ClearLastError();
        EXPECT_EQ(LastError().kind, ErrorKind::None);
        EXPECT_TRUE(LastError().message.empty());
        EXPECT_STREQ(LastErrorMessage(), "");
    }).join();
}

TEST(LastFailureRecord, SuccessLeavesTheLastFailure) {
    TempDir dir;
    ClearLastError();
    CXmlCursor cursor;
    EXPECT_FALSE(cursor.ReadFromFile(dir.file("missing.xml").c_str()));
    // Copied into a string, so that the later comparison is with the text as it was before the
    // successful calls.
    const std::string before = LastErrorMessage();

    ASSERT_EQ(DIR_createVersionAndDevices(dir.file("d.xml"), ""), 1);
    ASSERT_EQ(DIR_createDevice(dir.file("d.xml"), "printer", "D1", "Front", ""), 1);
    EXPECT_TRUE(cursor.ReadFromText("<a/>"));
    EXPECT_TRUE(cursor.SeekElement("a"));

    EXPECT_EQ(LastError().kind, ErrorKind::FileMissing);
    EXPECT_EQ(LastErrorMessage(), before);
}

// Fails in two different ways on two threads. The join comes before the main thread looks again,
// so the other failure has surely happened by then and must not have replaced FileMissing.
TEST(LastFailureRecord, EachThreadKeepsItsOwn) {
    TempDir dir;
    ClearLastError();
    CXmlCursor cursor;
    cursor.ReadFromFile(dir.file("missing.xml").c_str());
    std::thread([] {
        CXmlCursor other;
        other.ReadFromText("<a>");
        EXPECT_EQ(LastError().kind, ErrorKind::NotWellFormed);
    }).join();
    EXPECT_EQ(LastError().kind, ErrorKind::FileMissing);
    EXPECT_EQ(LastError().file, dir.file("missing.xml"));
}

TEST(LastFailureRecord, ReadFromTextGivesThePositionInItsReason) {
    CXmlCursor cursor;
    EXPECT_FALSE(cursor.ReadFromText("<a>\n  <b></a>"));
    EXPECT_EQ(cursor.ErrorText().rfind("line 2, column 10: ", 0), 0u) << cursor.ErrorText();
    EXPECT_NE(cursor.ErrorText().find("mismatch"), std::string::npos) << cursor.ErrorText();
}

// ErrorText belongs to reading from text: a failed file read on the same cursor must leave the
// reason from "<b>" standing and report its own through the record.
TEST(LastFailureRecord, ReadFromFileLeavesErrorTextAlone) {
    TempDir dir;
    writeFile(dir.file("bad.xml"), "<a>");
    CXmlCursor cursor;
    EXPECT_FALSE(cursor.ReadFromText("<b>"));
    const std::string textReason = cursor.ErrorText();
    EXPECT_FALSE(cursor.ReadFromFile(dir.file("bad.xml").c_str()));
    EXPECT_EQ(cursor.ErrorText(), textReason);
    EXPECT_EQ(LastError().kind, ErrorKind::NotWellFormed);
}

// Pins the exact spelling of each kind's name. The value 99 matches no kind in the table and shows
// that such a number gives "unknown" rather than a null pointer.
TEST(LastFailureRecord, KindNames) {
    const std::vector<std::pair<ErrorKind, const char*>> names = {
        {ErrorKind::None, "none"},
        {ErrorKind::FileMissing, "file-missing"},
        {ErrorKind::NotReadable, "not-readable"},
        {ErrorKind::NotWellFormed, "not-well-formed"},
        {ErrorKind::WrongDocument, "wrong-document"},
        {ErrorKind::BadArgument, "bad-argument"},
        {ErrorKind::WriteFailed, "write-failed"},
        {ErrorKind::FileInUse, "file-in-use"},
        {ErrorKind::ConversionFailed, "conversion-failed"},
        {ErrorKind::Internal, "internal"},
        {ErrorKind::NotFound, "not-found"},
        {ErrorKind::Empty, "empty"},
        {ErrorKind::LimitExceeded, "limit-exceeded"},
        {ErrorKind::OutOfMemory, "out-of-memory"},
        {static_cast<ErrorKind>(99), "unknown"},
    };
    for (const auto& [kind, name] : names) EXPECT_STREQ(ErrorKindName(kind), name);
}

}  // namespace
}  // namespace zevxmlul::test
