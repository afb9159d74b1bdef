// Reading records from print lists, and looking records up.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "csblist/sequence_number.h"
#include "records.h"
#include "support/test_files.h"
#include "zevxmlul/printlist.h"

namespace zevxmlul::test {
namespace {

std::string fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

// Leading whitespace is skipped, one sign may follow, and digits count up to the first other
// character. Without a digit the value is 0, and a value outside 32 bits stops at the nearer
// limit.
TEST(SequenceNumber, ReadsAsAtoiButSaturates) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // The row of bytes c2 a0 is a no-break space in UTF-8, which does not count as whitespace; its
    // literal is split because a hex escape would otherwise take in the 5. The row with leading
    // zeros shows that the number of digits alone does not decide overflow, and 21474836470 is ten
    // times the largest value.
    const Case cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+4", 4},
        {"7x", 7},
        {"1 2", 1},
        {"00012", 12},
        {"-0", 0},
        {" \t\n\v\f\r9", 9},
        {"  -8  ", -8},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"-", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"0x1A", 0},
        {"\xc2\xa0"
         "5",
         0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},
        {"0000000000000000000002147483647", INT32_MAX},
        {"21474836470", INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csblist::ParseSequenceNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(SB_getListOfFilesAndXMLCode, ReadsAListWrittenByThePrintListFunctions) {
    TempDir dir;
    const std::string path = dir.file("list.xml");
    ASSERT_TRUE(PM_AddParameter(path, CpmParameter{"copies", "2", {"collate"}}));
    ASSERT_TRUE(PM_AddFiles(path, CpmFile{"a.prn", "3", "prn"}));
    ASSERT_TRUE(PM_AddFiles(path, CpmFile{"b.pdf", "", "pdf"}));
    ASSERT_TRUE(PM_AddFiles(path, CpmFile{"c.ps", "-1", ""}));
    ASSERT_TRUE(PM_AddFiles(path, CpmFile{"d.ps", "second", "ps"}));

    // The list already holds a record, to show that reading appends and does not replace.
    CsbFileList list = {record("held", 7, "x")};
    EXPECT_EQ(SB_getListOfFilesAndXMLCode(path, list), SB_RESULT_SUCCESS);
    // describe gives name:sequence:type for each record. The missing number and the word "second"
    // both become 0, while -1 is kept.
    EXPECT_EQ(describe(list), "held:7:x a.prn:3:prn b.pdf:0:pdf c.ps:-1: d.ps:0:ps");
}

TEST(SB_getListOfFilesAndXMLCode, ReadsHandMadeLists) {
    struct Case {
        const char* fixture;
        const char* records;
    };
    // Records keep the order of the document, 2, 1, 1 in the second row. Numbers are read by the
    // rules above, so the big and small entries show the 32-bit limits, and an entry without a
    // name still makes a record, the :0:Ps at the end.
    const Case cases[] = {
        {"other_root.xml",
         "twelve.pdf:12:pdf minus.prn:-3: seven.ps:7:ps none.txt:0:txt five:5: big:2147483647: "
         "small:-2147483648: :0:Ps"},
        {"files_before_parameters.xml", "b.pdf:2:pdf a.prn:1:prn c.prn:1:prn"},
    };
    for (const Case& c : cases) {
        CsbFileList list;
        EXPECT_EQ(SB_getListOfFilesAndXMLCode(fixture(c.fixture), list), SB_RESULT_SUCCESS)
            << c.fixture;
        EXPECT_EQ(describe(list), c.records) << c.fixture;
    }
}

// Where the reader finds `file` entries in lists of other shapes.
TEST(SB_getListOfFilesAndXMLCode, OnlyTheFilesOfFilesCount) {
    struct Case {
        const char* xml;
        const char* names;
    };
    // A list with no entries is a success and not an error. Inside files, other elements and
    // comments are passed over; a file placed after the closing files tag is ignored, and so is a
    // second files element.
    const Case cases[] = {
        {"<printlist/>", ""},
        {"<printlist><parameters/><files/></printlist>", ""},
        {"<printlist><parameters><parameter>v<flag>f</flag></parameter></parameters></printlist>",
         ""},
        {"<printlist><parameters/><notes>n</notes><files><file>a</file><other>o</"
         "other><!--c--><file>b</file>"
         "</files><file>after</file></printlist>",
         "a b"},
        {"<printlist><parameters/><files><file>a</file></files><files><file>second</file></files></"
         "printlist>",
         "a"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("list.xml");
        writeFile(path, c.xml);
        CsbFileList list;
        EXPECT_EQ(SB_getListOfFilesAndXMLCode(path, list), SB_RESULT_SUCCESS) << c.xml;
        EXPECT_EQ(namesOf(list), c.names) << c.xml;
    }
}

TEST(PrintListReaders, FileThatDoesNotLoadGivesMinus5AndLeavesTheList) {
    TempDir dir;
    const std::string broken = dir.file("broken.xml");
    writeFile(broken, "<printlist><files><file>a</file></files>");
    const std::string empty = dir.file("empty.xml");
    writeFile(empty, "");
    // Besides a missing file these are one whose root is never closed, one with no content, a
    // folder and an empty path.
    std::vector<std::string> paths = {dir.file("missing.xml"), broken, empty, dir.path(),
                                      std::string()};
    // Root reads the file all the same.
    const std::string unreadable = dir.file("unreadable.xml");
    writeFile(unreadable, "<printlist/>");
    ::chmod(unreadable.c_str(), 0);
    if (::access(unreadable.c_str(), R_OK) != 0) paths.push_back(unreadable);

    for (const std::string& path : paths) {
        // The records are out of order on purpose: had the sorting reader sorted before giving up,
        // the names would come out as "a b".
        CsbFileList list = {record("b", 2), record("a", 1)};
        EXPECT_EQ(SB_getListOfFilesAndXMLCode(path, list), SB_RESULT_NOT_LOADED) << path;
        EXPECT_EQ(SB_getSortedCsbList(path, list), SB_RESULT_NOT_LOADED) << path;
        EXPECT_EQ(namesOf(list), "b a") << path;
    }
}

// Equal numbers do not keep their order, and the expected text fixes the order the sort does give.
// At gap 2, b:2 and c:1 change places, which leaves held, c, a, b; the gap-1 pass then finds
// nothing to move.
TEST(SB_getSortedCsbList, SortsTheReadRecordsWithThoseTheListHeld) {
    CsbFileList list = {record("held", 1, "x")};
    EXPECT_EQ(SB_getSortedCsbList(fixture("files_before_parameters.xml"), list), SB_RESULT_SUCCESS);
    // Gaps 2, 1 over held:1 b:2 a:1 c:1: the gap-2 pass carries c past a.
    EXPECT_EQ(describe(list), "held:1:x c.prn:1:prn a.prn:1:prn b.pdf:2:pdf");
}

TEST(SB_getSortedCsbList, NoRecordsAtAllGivesMinus6) {
    TempDir dir;
    const std::string path = dir.file("list.xml");
    ASSERT_TRUE(PM_AddParameter(path, CpmParameter{"copies", "1", {}}));

    CsbFileList list;
    // The code depends on what the list holds after reading, not on the file alone. The same file
    // gives success below, where two records were there beforehand and are sorted.
    EXPECT_EQ(SB_getSortedCsbList(path, list), SB_RESULT_EMPTY_LIST);
    EXPECT_TRUE(list.empty());

    list = {record("b", 2), record("a", 1)};
    EXPECT_EQ(SB_getSortedCsbList(path, list), SB_RESULT_SUCCESS);
    EXPECT_EQ(namesOf(list), "a b");
}

TEST(SB_getFilegivenSeq, GivesTheNameOfTheFirstRecordWithTheNumber) {
    // Numbers 2 and 3 each occur twice, so the cases can tell the first match from a later one.
    CsbFileList list = {record("a", 1), record("b", 2), record("", 3), record("c", 2),
                        record("d", 3)};
    const CString before = describe(list);
    struct Case {
        std::int32_t sequence;
        int result;
        const char* name;
    };
    const Case cases[] = {
        {1, SB_RESULT_SUCCESS, "a"},
        {2, SB_RESULT_SUCCESS, "b"},
        // The first record numbered 3 has no name; the later one is not looked at.
        {3, SB_RESULT_NO_FILE_NAME, ""},
        {4, SB_RESULT_NO_FILE_NAME, ""},
        {INT32_MIN, SB_RESULT_NO_FILE_NAME, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that the name is overwritten on failure too, with an empty string.
        CString name = "stale";
        EXPECT_EQ(SB_getFilegivenSeq(list, c.sequence, name), c.result) << c.sequence;
        EXPECT_EQ(name, c.name) << c.sequence;
    }
    EXPECT_EQ(describe(list), before);

    CsbFileList empty;
    CString name = "stale";
    // An empty list has its own code, apart from the one for a number that is not found.
    EXPECT_EQ(SB_getFilegivenSeq(empty, 0, name), SB_RESULT_EMPTY_LIST);
    EXPECT_EQ(name, "");
}

TEST(SB_getFilegivenType, AlwaysGivesMinus5AndChangesNothing) {
    CsbFileList list = {record("a", 1, "ps")};
    CsbFileList empty;
    // The first list holds a record of type ps, so even a matching type gives -5. Unlike the
    // lookup by number, this one leaves the caller's name as it was.
    for (CsbFileList* records : {&list, &empty}) {
        for (const char* type : {"ps", "", "none"}) {
            CString name = "stale";
            EXPECT_EQ(SB_getFilegivenType(*records, type, name), SB_RESULT_NOT_LOADED);
            EXPECT_EQ(name, "stale");
        }
    }
    EXPECT_EQ(describe(list), "a:1:ps");
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace zevxmlul::test
