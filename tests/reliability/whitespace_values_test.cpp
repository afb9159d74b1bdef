// Values made only of whitespace, written through each family, survive later
// calls that load and save the same file: loading drops indentation only,
// never a value a caller wrote.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// The text of the first element at each step of path below the root (the
// first name), read with a fresh cursor.
std::string textAt(const std::string& file, const std::vector<const char*>& path) {
    CXmlCursor cursor;
    // The path needs at least the root's name, because front() is called on it unchecked. The
    // failure text is not whitespace, so a file that does not load can never pass for one of the
    // tested values.
    if (!cursor.ReadFromFile(file.c_str()) || !cursor.SeekElement(path.front()))
        return "<not found>";
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (!cursor.SeekChildElement(path[i])) return "<not found>";
        // The last step is found but not entered, because the text is read from the child the
        // cursor has selected. For DEVICES, DEVICE, NAME the loop enters DEVICE at i = 1, selects
        // NAME at i = 2 and stops there.
        if (i + 1 < path.size()) cursor.DescendIntoChild();
    }
    return cursor.ChildElementText();
}

std::string firstFileName(const std::string& file) {
    CStringList names;
    // A failed read and an empty list both give this marker, which differs from every value the
    // tests write.
    if (!PM_GetFileList(file, names) || names.empty()) return "<none>";
    return names.front();
}

std::string firstRecordName(const std::string& file) {
    CsbFileList records;
    if (SB_getListOfFilesAndXMLCode(file, records) != 1 || records.empty()) return "<none>";
    return records.front().GetFileName();
}

// A failed ASSERT leaves only this helper, not the lambda that called it, so the row's remaining
// steps still run and may report failures that follow from the first one.
void newDirectoryWithDevice(const std::string& file) {
    ASSERT_EQ(DIR_createVersionAndDevices(file, ""), 1);
    ASSERT_EQ(DIR_createDevice(file, "printer", "D1", "Front desk", ""), 1);
}

// Creates the profile F1 that the later SJP_ModifyXMLFile and SJP_GetValueFromFile calls name.
void newProfileFile(const std::string& file) {
    ASSERT_TRUE(SJP_AddNewProfile2NewXMLFile(file, "Folder", "Copies", "1.0", "F1", "Key", "file",
                                             "folder", "pdf"));
}

// One place a family keeps a caller's text: how the value is written, an
// unrelated edit of the same file afterwards, and how the value reads back
// (what it should read back as, given the value).
struct ValueRow {
    // Shown when a row fails, and also compared by the line break test to leave one row out, so a
    // label changed here must be changed there too.
    const char* label;
    // Starts from a path with no file yet, so it must create the file as well as store the value.
    std::function<void(const std::string& file, const std::string& value)> write;
    // Must leave the value itself alone and succeed when run twice on the same file, as the first
    // test does.
    std::function<void(const std::string& file)> laterEdit;
    std::function<std::string(const std::string& file)> read;
    std::function<std::string(const std::string& value)> expected;
};

std::string same(const std::string& value) { return value; }

const std::vector<ValueRow>& valueRows() {
    // Built once and shared by both tests. The rows keep no state between runs: each lambda works
    // only on the path it is given.
    static const std::vector<ValueRow> rows = {
        {"print list parameter value beside flags",
         [](const std::string& f, const std::string& v) {
             // The parameter holds the value and a flag together, and its text reads back as both
             // joined: three spaces come back as three spaces followed by "staple".
             ASSERT_TRUE(PM_AddParameter(f, CpmParameter{"finishing", v, {"staple"}}));
         },
         [](const std::string& f) {
             ASSERT_TRUE(PM_AddFiles(f, CpmFile{"a.pdf", "1", "pdf"}));
         },
         [](const std::string& f) {
             return textAt(f, {"printlist", "parameters", "parameter"});
         },
         [](const std::string& v) { return v + "staple"; }},
        {"print list parameter value",
         [](const std::string& f, const std::string& v) {
             ASSERT_TRUE(PM_AddParameter(f, CpmParameter{"copies", v, {}}));
         },
         [](const std::string& f) {
             ASSERT_TRUE(PM_AddFiles(f, CpmFile{"a.pdf", "1", "pdf"}));
         },
         [](const std::string& f) {
             return textAt(f, {"printlist", "parameters", "parameter"});
         },
         &same},
        {"print list flag",
         [](const std::string& f, const std::string& v) {
             // The parameter's own value is empty here, so the text read from the whole parameter
             // is the flag alone and can be compared with the value unchanged.
             ASSERT_TRUE(PM_AddParameter(f, CpmParameter{"finishing", "", {v}}));
         },
         [](const std::string& f) {
             ASSERT_TRUE(PM_AddFiles(f, CpmFile{"a.pdf", "1", "pdf"}));
         },
         [](const std::string& f) {
             return textAt(f, {"printlist", "parameters", "parameter"});
         },
         &same},
        {"print list file name",
         [](const std::string& f, const std::string& v) {
             ASSERT_TRUE(PM_AddFiles(f, CpmFile{v, "1", "pdf"}));
         },
         [](const std::string& f) {
             ASSERT_TRUE(PM_AddParameter(f, CpmParameter{"copies", "2", {}}));
         },
         &firstFileName, &same},
        {"file record name",
         [](const std::string& f, const std::string& v) {
             ASSERT_TRUE(PM_AddFiles(f, CpmFile{v, "1", "pdf"}));
         },
         [](const std::string& f) {
             // The value was stored with the first file, and the reader takes the front record, so
             // this second file must not come before it.
             ASSERT_TRUE(PM_AddFiles(f, CpmFile{"b.pdf", "2", "pdf"}));
         },
         &firstRecordName, &same},
        {"device name",
         [](const std::string& f, const std::string& v) {
             ASSERT_EQ(DIR_createVersionAndDevices(f, ""), 1);
             ASSERT_EQ(DIR_createDevice(f, "printer", "D1", v, ""), 1);
         },
         [](const std::string& f) { ASSERT_EQ(DIR_createService(f, "D1", "S1", "print", ""), 1); },
         [](const std::string& f) {
             return textAt(f, {"DEVICES", "DEVICE", "NAME"});
         },
         &same},
        {"device identifier",
         [](const std::string& f, const std::string& v) {
             ASSERT_EQ(DIR_createVersionAndDevices(f, ""), 1);
             ASSERT_EQ(DIR_createDevice(f, "printer", v, "Front desk", ""), 1);
         },
         [](const std::string& f) {
             // Adds a second device instead of editing the first, whose identifier is the value
             // under test. The read takes the first DEVICE, so D2 must stay behind it.
             ASSERT_EQ(DIR_createDevice(f, "printer", "D2", "Back office", ""), 1);
         },
         [](const std::string& f) {
             return textAt(f, {"DEVICES", "DEVICE", "DEVICEID"});
         },
         &same},
        {"service identifier",
         [](const std::string& f, const std::string& v) {
             newDirectoryWithDevice(f);
             ASSERT_EQ(DIR_createService(f, "D1", v, "print", ""), 1);
         },
         [](const std::string& f) { ASSERT_EQ(DIR_createSettings(f, "D1", "duplex", "set"), 1); },
         [](const std::string& f) {
             // The longest path of the table: DEVICE, SERVICELIST and SERVICE are entered in turn,
             // and SERVICEID is then read from within SERVICE.
             return textAt(f, {"DEVICES", "DEVICE", "SERVICELIST", "SERVICE", "SERVICEID"});
         },
         &same},
        {"settings action",
         [](const std::string& f, const std::string& v) {
             newDirectoryWithDevice(f);
             ASSERT_EQ(DIR_createSettings(f, "D1", "duplex", v), 1);
         },
         [](const std::string& f) { ASSERT_EQ(DIR_createService(f, "D1", "S1", "print", ""), 1); },
         [](const std::string& f) {
             return textAt(f, {"DEVICES", "DEVICE", "SETTINGSLIST", "SETTINGS", "ACTION"});
         },
         &same},
        {"status action",
         [](const std::string& f, const std::string& v) {
             newDirectoryWithDevice(f);
             ASSERT_EQ(DIR_createStatus2(f.c_str(), "D1", v.c_str()), 1);
         },
         [](const std::string& f) { ASSERT_EQ(DIR_createService(f, "D1", "S1", "print", ""), 1); },
         [](const std::string& f) {
             return textAt(f, {"DEVICES", "DEVICE", "STATUS", "ACTION"});
         },
         &same},
        {"profile value",
         [](const std::string& f, const std::string& v) {
             newProfileFile(f);
             ASSERT_EQ(SJP_ModifyXMLFile(f, "F1", "Category", v), 1);
         },
         [](const std::string& f) {
             // Changes another field of the same profile, so Category is merely carried through
             // the load and save.
             ASSERT_EQ(SJP_ModifyXMLFile(f, "F1", "AccessMethod", "ftp"), 1);
         },
         [](const std::string& f) {
             CString value;
             return SJP_GetValueFromFile(f, "F1", "Category", value) ? value : "<not found>";
         },
         &same},
        {"profile description",
         [](const std::string& f, const std::string& v) {
             // The value takes the place that "Copies" has in newProfileFile, and is read back
             // below under the name Description.all.
             ASSERT_TRUE(SJP_AddNewProfile2NewXMLFile(f, "Folder", v, "1.0", "F1", "Key", "file",
                                                      "folder", "pdf"));
         },
         [](const std::string& f) {
             ASSERT_EQ(SJP_ModifyXMLFile(f, "F1", "AccessMethod", "ftp"), 1);
         },
         [](const std::string& f) {
             CString value;
             return SJP_GetValueFromFile(f, "F1", "Description.all", value) ? value : "<not found>";
         },
         &same},
    };
    return rows;
}

TEST(WhitespaceValues, SurviveALaterLoadAndSaveInEveryFamily) {
    for (const ValueRow& row : valueRows()) {
        // None of these values holds a line break, which is why the row with a flag beside its
        // value can take part here. With 12 rows and 3 values the body runs 36 times.
        for (const std::string value : {"   ", " ", "\t \t"}) {
            SCOPED_TRACE(std::string(row.label) + ", value \"" + value + "\"");
            // A new folder for each row and value, so that write never meets a file left by the
            // run before.
            TempDir dir;
            const std::string file = dir.file("values.xml");
            row.write(file, value);
            row.laterEdit(file);
            // The second edit loads what the first one saved, so a value that outlives one load
            // and save but not the next is caught too.
            row.laterEdit(file);
            // EXPECT lets the loop go on, so one run reports every row and value that fails.
            EXPECT_EQ(row.read(file), row.expected(value));
        }
    }
}

// Sole content keeps even a line break: only whitespace between elements can
// be indentation.
TEST(WhitespaceValues, ALineBreakThatIsAnElementsOnlyContentSurvives) {
    for (const ValueRow& row : valueRows()) {
        // In this row the value stands next to a flag, so it is not the sole content and a line
        // break in it could count as indentation. The other 11 rows are run.
        if (std::string(row.label) == "print list parameter value beside flags") continue;
        SCOPED_TRACE(row.label);
        TempDir dir;
        const std::string file = dir.file("values.xml");
        // The line break followed by two spaces looks just like indentation, so only its place as
        // sole content can tell it from layout.
        row.write(file, "\n  ");
        row.laterEdit(file);
        EXPECT_EQ(row.read(file), row.expected("\n  "));
    }
}

}  // namespace
}  // namespace zevxmlul::test
