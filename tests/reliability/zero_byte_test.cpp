// A string with a zero byte inside cannot reach the document whole: the
// cursor takes zero-terminated text. Storing the part before the zero and
// comparing the whole string breaks identity (a profile is added under a
// name that is already taken, a device can never be found by the identifier
// it was created with), and a path cut short names another file. So every
// export refuses such a string with E_INVALIDARG before it loads or touches
// a file, as the profile text conversion does for a zero byte in a line.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bad_input_table.h"
#include "directory/internal_string_forms.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// The zero comes from std::string(1, '\0') because a literal holding only a zero would convert to
// an empty string. withZero("MAIL1", "x") is 7 bytes long, yet code that reads it as
// zero-terminated text sees just "MAIL1".
std::string withZero(const std::string& head, const std::string& tail) {
    return head + std::string(1, '\0') + tail;
}

// The harm each refusal prevents.
std::vector<BadInputRow> harmRows() {
    // The rows are built when the tests are registered, before the first one runs, so the fixtures
    // are read at that point and each row carries its own starting content.
    return {
        {"ProfileInternalNameTaken", readFile(fixture("profiles.xml")),
         [](const std::string& p) {
             // Compared whole, these 7 bytes differ from the 5 of "MAIL1", so a duplicate check
             // alone would let the name through, and the document would then store "MAIL1" a
             // second time.
             return result(
                 SJP_AddNewProfile(p, "Fax", "d", "1", withZero("MAIL1", "x"), "k", "m", "c", "t"));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ProfileModifyInternalName", readFile(fixture("profiles.xml")),
         [](const std::string& p) {
             // Here the zero byte arrives as a new value, not as a key. Renaming FOLDER1 this way
             // would store "MAIL1" as its InternalName.
             return result(SJP_ModifyXMLFile(p, "FOLDER1", "InternalName", withZero("MAIL1", "x")));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"NewProfileFile", std::nullopt,
         [](const std::string& p) {
             // This row gives no starting content, unlike the others, so the refusal cannot depend
             // on loading an existing document first.
             return result(SJP_AddNewProfile2NewXMLFile(p, "Fax", "d", "1", withZero("F", "x"), "k",
                                                        "m", "c", "t"));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"DeviceId", readFile(fixture("directory.xml")),
         [](const std::string& p) {
             // The document would keep "D1" while later lookups compare all 4 bytes of the
             // identifier.
             return result(DIR_createDevice(p, "t", withZero("D1", "x"), "n", ""));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ServiceAction", readFile(fixture("directory.xml")),
         [](const std::string& p) {
             // The action is a plain value that this call does not use to find the device, so the
             // rule covers stored text as well as identifiers.
             return result(DIR_createService(p, "D1", "S2", withZero("a", "b"), ""));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"PrintListFileName", readFile(fixture("printlist.xml")),
         [](const std::string& p) {
             // Stored up to the zero, the name would be "c" and lose its extension.
             return result(PM_AddFiles(p, CpmFile{withZero("c", ".pdf"), "3", "pdf"}));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"PrintListFlag", readFile(fixture("printlist.xml")),
         [](const std::string& p) {
             // The flag sits in a list inside the parameter, so a check of the name and value
             // alone would miss it.
             return result(PM_AddParameter(p, CpmParameter{"n", "v", {withZero("f", "g")}}));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        // Cut short, the path would name the file beside it.
        {"PathNamesAnotherFile", readFile(fixture("directory.xml")),
         [](const std::string& p) {
             // For a zero-terminated system call this path ends where p ends, so the edit would
             // land in the very file whose content the row expects to stay unchanged.
             return result(DIR_createDevice(withZero(p, ".new"), "t", "D2", "n", ""));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
    };
}

class ZeroByteInString : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(ZeroByteInString, IsRefused) { runRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rows, ZeroByteInString, ::testing::ValuesIn(harmRows()), rowName);

// Every export that hands strings to the document or paths to the file
// system, with arguments it accepts; each string argument in turn then gets
// a zero byte. Exports that only compare strings with records in memory (the
// SB_ type lookups) and the unused reserved string are left out, as are the
// plain-string forms, which cannot carry a zero byte.
enum class Content { Directory, PrintList, Profiles };

using Arguments = std::vector<std::string>;

// One export with a working set of arguments. An argument's index in the list is the index the
// call reads from a, so poisoning position i reaches exactly one parameter. A call that used a
// constant in place of a[i] would never pass on the zero byte, and its row would fail.
struct StringExport {
    const char* name;
    Content content;      // what the file at the path holds
    Arguments arguments;  // kPath stands for the file's path
    // Calls the export with arguments; path is the file's own, for the
    // steps around the call.
    std::function<std::string(const std::string& path, const Arguments& a)> call;
};

// argumentsFor replaces each argument equal to this text, so no real argument may have the same
// value.
const std::string kPath = "(path)";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StringExport. Without it a failure would print the row's raw bytes.
void PrintTo(const StringExport& row, std::ostream* out) { *out << row.name; }

std::string fileHolding(Content content) {
    switch (content) {
    case Content::Directory: return readFile(fixture("directory.xml"));
    case Content::PrintList: return readFile(fixture("printlist.xml"));
    case Content::Profiles: return readFile(fixture("profiles.xml"));
    }
    // Reached only for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new enumerator is not handled.
    return "";
}

// Puts an output argument beside the result, so that a failed expectation also shows what the call
// left there. An output still at its preset value reads as "[stale]" after the result.
std::string withOutput(const std::string& resultText, const std::string& output) {
    return resultText + " [" + output + "]";
}

// The table is built on the first call and shared afterwards. A new row needs arguments that the
// export takes without raising, which RowIsAcceptedWithoutZeroByte checks, and every string to be
// poisoned must go through the argument list.
const std::vector<StringExport>& stringExports() {
    static const std::vector<StringExport> exports = {
        {"DIR_createVersionAndDevices",
         Content::Directory,
         {kPath},
         [](const std::string&, const Arguments& a) {
             return result(DIR_createVersionAndDevices(a[0], ""));
         }},
        {"DIR_getXMLCode",
         Content::Directory,
         {kPath},
         [](const std::string&, const Arguments& a) {
             CXmlCursor cursor;
             return result(DIR_getXMLCode(a[0], cursor));
         }},
        {"DIR_getVersion",
         Content::Directory,
         {kPath},
         [](const std::string&, const Arguments& a) {
             CString version;
             return result(DIR_getVersion(a[0], version));
         }},
        {"DIR_createDevice",
         Content::Directory,
         {kPath, "printer", "D2", "n", "on"},
         [](const std::string&, const Arguments& a) {
             return result(DIR_createDevice(a[0], a[1], a[2], a[3], a[4]));
         }},
        {"DIR_createDeviceWithStatus",
         Content::Directory,
         {kPath, "printer", "ready", "D2", "n", "on"},
         [](const std::string&, const Arguments& a) {
             // The status comes before the identifier here, so "D2" is a[3], not a[2] as in
             // DIR_createDevice.
             return result(DIR_createDeviceWithStatus(a[0], a[1], a[2], a[3], a[4], a[5]));
         }},
        {"DIR_removeDevice",
         Content::Directory,
         {kPath, "D1"},
         [](const std::string&, const Arguments& a) {
             return result(DIR_removeDevice(a[0], a[1]));
         }},
        {"DIR_createService",
         Content::Directory,
         {kPath, "D1", "S2", "scan", "up"},
         [](const std::string&, const Arguments& a) {
             return result(DIR_createService(a[0], a[1], a[2], a[3], a[4]));
         }},
        {"DIR_removeService",
         Content::Directory,
         {kPath, "D1", "S1"},
         [](const std::string&, const Arguments& a) {
             return result(DIR_removeService(a[0], a[1], a[2]));
         }},
        {"DIR_createStatus",
         Content::Directory,
         {kPath, "D1", "ready"},
         [](const std::string&, const Arguments& a) {
             // This calls the string form directly. DIR_createStatus2 is given a zero-terminated
             // pointer, which would end the text at the zero before any check could see it. The
             // two submenu rows below do the same.
             return result(directory::CreateStatus(a[0], a[1], a[2]));
         }},
        {"DIR_createSettings",
         Content::Directory,
         {kPath, "D1", "G2", "a"},
         [](const std::string&, const Arguments& a) {
             return result(DIR_createSettings(a[0], a[1], a[2], a[3]));
         }},
        {"DIR_createSettingsWithSubmenu",
         Content::Directory,
         {kPath, "D1", "G2"},
         [](const std::string&, const Arguments& a) {
             return result(directory::CreateSettingsWithSubmenu(a[0], a[1], a[2]));
         }},
        {"DIR_createSubmenu",
         Content::Directory,
         {kPath, "D1", "G1", "G2", "a"},
         [](const std::string&, const Arguments& a) {
             return result(directory::CreateSubmenu(a[0], a[1], a[2], a[3], a[4]));
         }},
        {"PM_AddParameter",
         Content::PrintList,
         {kPath, "copies", "3", "duplex", "stapled"},
         [](const std::string&, const Arguments& a) {
             // Two flags are passed so that the second gets its own turn: a check that looked only
             // at the first would pass for index 3 and fail for index 4.
             return result(PM_AddParameter(a[0], CpmParameter{a[1], a[2], {a[3], a[4]}}));
         }},
        {"PM_AddFiles",
         Content::PrintList,
         {kPath, "c.pdf", "3", "pdf"},
         [](const std::string&, const Arguments& a) {
             return result(PM_AddFiles(a[0], CpmFile{a[1], a[2], a[3]}));
         }},
        {"PM_GetFileList",
         Content::PrintList,
         {kPath},
         [](const std::string&, const Arguments& a) {
             // The list starts with one entry, so an untouched output can be told from an emptied
             // one. The empty() test is needed because front() on an empty list is undefined.
             CStringList names{"stale"};
             const bool listed = PM_GetFileList(a[0], names);
             return withOutput(result(listed), names.empty() ? "" : names.front());
         }},
        {"SB_getListOfFilesAndXMLCode",
         Content::PrintList,
         {kPath},
         [](const std::string&, const Arguments& a) {
             CsbFileList records;
             return result(SB_getListOfFilesAndXMLCode(a[0], records));
         }},
        {"SB_getSortedCsbList",
         Content::PrintList,
         {kPath},
         [](const std::string&, const Arguments& a) {
             CsbFileList records;
             return result(SB_getSortedCsbList(a[0], records));
         }},
        {"SJP_ConvertsSJPtoXML",
         Content::Profiles,
         {fixture("fax.sjp"), kPath},
         [](const std::string&, const Arguments& a) {
             // The input fixture is argument 0 and the file under test is argument 1. Whichever of
             // them carries the zero byte, the target has to keep its content.
             return result(SJP_ConvertsSJPtoXML(a[0], a[1]));
         }},
        {"SJP_AddNewProfile2NewXMLFile",
         Content::Profiles,
         {kPath, "Fax", "d", "1", "FAX1", "k", "m", "c", "t"},
         [](const std::string&, const Arguments& a) {
             // The target already holds the profiles fixture, and this export replaces an existing
             // file, so the refusal has to come before the old content is overwritten.
             return result(SJP_AddNewProfile2NewXMLFile(a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                                        a[7], a[8]));
         }},
        {"SJP_LoadXMLFile",
         Content::Profiles,
         {kPath},
         [](const std::string&, const Arguments& a) {
             // The loaded cursor belongs to the caller, so it goes into a unique_ptr right after
             // the call. The row reports only whether there was a handle, and "null" also counts
             // as accepted because nothing was raised.
             CXmlCursor* handle = nullptr;
             SJP_LoadXMLFile(a[0], &handle);
             const std::unique_ptr<CXmlCursor> owned(handle);
             return std::string(owned ? "handle" : "null");
         }},
        {"SJP_GetAllDestinationsFromFile",
         Content::Profiles,
         {kPath},
         [](const std::string&, const Arguments& a) {
             CStringList names;
             return result(SJP_GetAllDestinationsFromFile(names, a[0]));
         }},
        {"SJP_GetValueFromFile",
         Content::Profiles,
         {kPath, "MAIL1", "Category"},
         [](const std::string&, const Arguments& a) {
             CString value = "stale";
             const bool found = SJP_GetValueFromFile(a[0], a[1], a[2], value);
             return withOutput(result(found), value);
         }},
        // The handle form: the cursor's document is the one compared with.
        {"SJP_GetValue",
         Content::Profiles,
         {"MAIL1", "Category"},
         [](const std::string& path, const Arguments& a) {
             // The row's arguments hold no kPath, so the load uses the unpoisoned path parameter
             // and the zero byte can reach only SJP_GetValue. The unique_ptr frees the cursor even
             // when that call raises.
             CXmlCursor* handle = nullptr;
             SJP_LoadXMLFile(path, &handle);
             const std::unique_ptr<CXmlCursor> owned(handle);
             CString value = "stale";
             const bool found = SJP_GetValue(owned.get(), a[0], a[1], value);
             return withOutput(result(found), value);
         }},
        {"SJP_GetAllValues",
         Content::Profiles,
         {kPath, "MAIL1"},
         [](const std::string&, const Arguments& a) {
             CStringList values;
             return result(SJP_GetAllValues(a[0], a[1], values));
         }},
        {"SJP_NextDestination",
         Content::Profiles,
         {kPath, "FOLDER1", "Category"},
         [](const std::string&, const Arguments& a) {
             // Inputs and outputs alternate in this signature: a[2] comes after next and status.
             // If the call changed none of the outputs, the text in brackets would be "stale 0
             // stale".
             CString next = "stale";
             CString value = "stale";
             int status = 0;
             const bool stepped = SJP_NextDestination(a[0], a[1], next, status, a[2], value);
             return withOutput(result(stepped), next + " " + std::to_string(status) + " " + value);
         }},
        {"SJP_AddNewProfile",
         Content::Profiles,
         {kPath, "Fax", "d", "1", "FAX1", "k", "m", "c", "t"},
         [](const std::string&, const Arguments& a) {
             return result(SJP_AddNewProfile(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
         }},
        {"SJP_ModifyXMLFile",
         Content::Profiles,
         {kPath, "MAIL1", "Category", "new"},
         [](const std::string&, const Arguments& a) {
             return result(SJP_ModifyXMLFile(a[0], a[1], a[2], a[3]));
         }},
    };
    return exports;
}

// Runs each export once as listed, then once for each argument with a zero byte in that argument
// alone.
class ZeroByteInEveryArgument : public ::testing::TestWithParam<StringExport> {
protected:
    // The row's arguments with the file's path put in, and argument
    // `poisoned` (when there is one) given a zero byte and a tail.
    Arguments argumentsFor(const std::string& path, std::size_t poisoned) const {
        // A copy, because the parameter is shared by both tests of the suite and must keep its
        // placeholder.
        Arguments arguments = GetParam().arguments;
        for (std::string& argument : arguments)
            if (argument == kPath) argument = path;
        // This has to follow the path replacement: poisoned first, "(path)" plus a zero and "x"
        // would no longer equal kPath, and the real path would never be put in. An index at or
        // past the end poisons nothing.
        if (poisoned < arguments.size()) arguments[poisoned] = withZero(arguments[poisoned], "x");
        return arguments;
    }
};

// The precondition: without a zero byte the row's call raises nothing, so a
// refusal below is the zero byte's doing.
TEST_P(ZeroByteInEveryArgument, RowIsAcceptedWithoutZeroByte) {
    TempDir folder;
    const std::string path = folder.file("file.xml");
    writeFile(path, fileHolding(GetParam().content));
    // SIZE_MAX is beyond any argument list, so every argument stays as listed.
    const std::string got =
        outcome([&] { return GetParam().call(path, argumentsFor(path, SIZE_MAX)); });
    // Searching from position 0 matches only a text that starts with "raised". An ordinary failure
    // result therefore passes too; the test proves just that nothing was raised.
    EXPECT_EQ(got.rfind("raised", 0), std::string::npos) << got;
}

TEST_P(ZeroByteInEveryArgument, IsRefusedBeforeTheFileIsTouched) {
    const StringExport& row = GetParam();
    for (std::size_t poisoned = 0; poisoned < row.arguments.size(); ++poisoned) {
        SCOPED_TRACE("argument " + std::to_string(poisoned));
        // Each pass gets a new folder and file, so a write caused by one argument cannot hide or
        // fake a change in the next pass.
        TempDir folder;
        const std::string path = folder.file("file.xml");
        const std::string before = fileHolding(row.content);
        writeFile(path, before);
        // Taken after the target is written, so the listing already contains file.xml and any
        // further name would be a leftover of the call.
        const std::string listedBefore = listFolder(folder.path());

        EXPECT_EQ(outcome([&] { return row.call(path, argumentsFor(path, poisoned)); }),
                  raisedText(E_INVALIDARG));
        // A poisoned path cut at its zero names this same file, so a write through it would show
        // here, while the folder listing catches files created beside it.
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(listFolder(folder.path()), listedBefore);
    }
}

// The export names serve as test names, so they must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Exports, ZeroByteInEveryArgument, ::testing::ValuesIn(stringExports()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zevxmlul::test
