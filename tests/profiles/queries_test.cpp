// Reading destination profile files: listing InternalName texts, reading
// values from a file or through a handle, all values of a profile, and the
// walk from one profile to the next.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "profile_support.h"
#include "zevxmlul/profiles.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {
namespace {

// Preset in output parameters, so that a call that leaves them alone can be told from one that
// stores "" or " ".
constexpr char kUnchanged[] = "(unchanged)";

// Loads a file and takes ownership of the handle, which is deleted with the returned pointer. The
// address of a local cursor serves as the starting value, so a call that stores nothing is
// noticed. That address is turned into null before the return, because deleting a local object
// would be undefined behaviour.
std::unique_ptr<CXmlCursor> loadHandle(const std::string& path) {
    CXmlCursor placeholder;
    CXmlCursor* handle = &placeholder;  // must be overwritten, also with null
    SJP_LoadXMLFile(path, &handle);
    EXPECT_NE(handle, &placeholder);
    return std::unique_ptr<CXmlCursor>(handle == &placeholder ? nullptr : handle);
}

// A file whose only root child is a key line written before any section.
std::string rootLevelKeyFile(const TempDir& folder) {
    const std::string input = folder.file("root_key.sjp");
    writeFile(input, "Category=x\n[A]\nInternalName=a\n");
    const std::string output = folder.file("root_key.xml");
    EXPECT_TRUE(SJP_ConvertsSJPtoXML(input, output));
    return output;
}

// ---- SJP_LoadXMLFile -----------------------------------------------------

TEST(LoadXmlFileTest, HandsOutAHandleOnlyForAFileThatLoads) {
    EXPECT_NE(loadHandle(fixture("three_profiles.xml")), nullptr);
    // A missing file and a malformed one both store null. Had the handle been left as it was, the
    // check inside loadHandle would fail.
    EXPECT_EQ(loadHandle(fixture("missing.xml")), nullptr);
    EXPECT_EQ(loadHandle(fixture("malformed.xml")), nullptr);
    SJP_LoadXMLFile(fixture("three_profiles.xml"),
                    nullptr);  // nowhere to store it: nothing happens
}

TEST(LoadXmlFileTest, HandleKeepsTheDocumentAsLoadedAcrossCalls) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    const std::unique_ptr<CXmlCursor> handle = loadHandle(path);
    ASSERT_NE(handle, nullptr);
    // Overwrites the file after it was loaded. The handle must go on giving the three profiles it
    // read before, so the test works on a copy and not on the shared fixture.
    ASSERT_TRUE(SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), path));

    // The second round lists the names again after the lookups of the first, and MAIL1 is asked
    // for after PRINT1, which stands later in the document. Both work only if a call does not
    // depend on where the call before it left the cursor.
    for (int round = 0; round < 2; ++round) {
        CStringList names;
        EXPECT_EQ(SJP_GetAllDestinations(names, handle.get()), SJP_RESULT_SUCCESS);
        EXPECT_EQ(joined(names), "FOLDER1|MAIL1|PRINT1");
        CString value;
        EXPECT_TRUE(SJP_GetValue(handle.get(), "PRINT1", "InternalName", value));
        EXPECT_EQ(value, "PRINT1");
        EXPECT_TRUE(SJP_GetValue(handle.get(), "MAIL1", "Category", value));
        EXPECT_EQ(value, "mail");
    }
}

// ---- SJP_GetAllDestinationsFromFile and SJP_GetAllDestinations -------------

TEST(GetAllDestinationsTest, AppendsEveryInternalNameInDocumentOrder) {
    // The entry already in the list must survive, which shows that names are appended and the list
    // is not cleared first.
    CStringList names{"kept"};
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, fixture("three_profiles.xml")),
              SJP_RESULT_SUCCESS);
    EXPECT_EQ(joined(names), "kept|FOLDER1|MAIL1|PRINT1");
}

TEST(GetAllDestinationsTest, ResultCodesOfBothForms) {
    TempDir folder;
    struct Case {
        std::string file;
        int fromFile;
        int fromHandle;  // kNoHandle: no handle for this file
        std::string appended;
    };
    constexpr int kNoHandle = -1;
    // The first code is for the file form, the second for the handle form. A file that does not
    // load has a code of its own, while one that loads but cannot be listed to the end gives
    // SJP_RESULT_FAILED. With second_lacks_internal_name.xml, FOLDER1 is appended before the gap
    // is met and stays in the list despite the failure.
    const Case cases[] = {
        {fixture("missing.xml"), SJP_RESULT_LIST_NOT_LOADED, kNoHandle, ""},
        {fixture("malformed.xml"), SJP_RESULT_LIST_NOT_LOADED, kNoHandle, ""},
        {fixture("no_profiles.xml"), SJP_RESULT_FAILED, SJP_RESULT_FAILED, ""},
        {fixture("second_lacks_internal_name.xml"), SJP_RESULT_FAILED, SJP_RESULT_FAILED,
         "FOLDER1"},
        {rootLevelKeyFile(folder), SJP_RESULT_FAILED, SJP_RESULT_FAILED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CStringList names{"kept"};
        EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, c.file), c.fromFile);
        EXPECT_EQ(joined(names), c.appended.empty() ? "kept" : "kept|" + c.appended);

        const std::unique_ptr<CXmlCursor> handle = loadHandle(c.file);
        // A null handle is expected exactly for the rows marked kNoHandle; those have no handle
        // form to run.
        ASSERT_EQ(handle != nullptr, c.fromHandle != kNoHandle);
        if (!handle) continue;
        CStringList viaHandle{"kept"};
        EXPECT_EQ(SJP_GetAllDestinations(viaHandle, handle.get()), c.fromHandle);
        EXPECT_EQ(joined(viaHandle), joined(names));
    }

    CStringList names{"kept"};
    // A null handle gives the general failure code, not the one for a file that did not load, and
    // leaves the list as it was.
    EXPECT_EQ(SJP_GetAllDestinations(names, nullptr), SJP_RESULT_FAILED);
    EXPECT_EQ(joined(names), "kept");
}

// ---- SJP_GetValueFromFile and SJP_GetValue ---------------------------------

struct ValueCase {
    const char* internalName;
    const char* key;
    bool found;
    std::string value;  // valueOut afterwards; it starts as kUnchanged
};

// The output tells two failures apart. When the profile exists but lacks the key, the value
// becomes a single space; when no profile has the name, it becomes empty. Keys and names are both
// matched with case, so "category" and "folder1" find nothing.
const ValueCase kValueCases[] = {
    {"FOLDER1", "Category", true, "files"},
    {"MAIL1", "Category", true, "mail"},  // the first of two
    {"PRINT1", "Empty", true, ""},
    {"PRINT1", "Nested", true, "p"},
    {"FOLDER1", "", true, "Copy to a folder"},  // empty key: first child element
    {"FOLDER1", "Missing", false, " "},
    {"FOLDER1", "category", false, " "},
    {"NOPE", "Category", false, ""},
    {"folder1", "Category", false, ""},
};

TEST(GetValueTest, FileAndHandleFormsReadTheSameValues) {
    const std::string path = fixture("three_profiles.xml");
    const std::unique_ptr<CXmlCursor> handle = loadHandle(path);
    ASSERT_NE(handle, nullptr);
    // One handle serves all rows, so a lookup must not be affected by the one before: the rows for
    // PRINT1 are followed by rows for FOLDER1, which stands earlier in the document.
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(std::string(c.internalName) + "/" + c.key);
        CString fromFile = kUnchanged;
        EXPECT_EQ(SJP_GetValueFromFile(path, c.internalName, c.key, fromFile), c.found);
        EXPECT_EQ(fromFile, c.value);

        CString fromHandle = kUnchanged;
        EXPECT_EQ(SJP_GetValue(handle.get(), c.internalName, c.key, fromHandle), c.found);
        EXPECT_EQ(fromHandle, c.value);
    }
}

// Contrast with the NOPE row of kValueCases, where the walk reaches the end and the value is
// emptied. Here the walk cannot start or breaks off at a child without an InternalName, and the
// value is not touched.
TEST(GetValueTest, WalkThatCannotBeMadeLeavesTheValueUnchanged) {
    TempDir folder;
    struct Case {
        std::string file;
        const char* internalName;
        bool found;
        std::string value;
    };
    const Case cases[] = {
        {fixture("missing.xml"), "FOLDER1", false, kUnchanged},
        {fixture("no_profiles.xml"), "FOLDER1", false, kUnchanged},
        {fixture("second_lacks_internal_name.xml"), "PRINT1", false, kUnchanged},
        {fixture("second_lacks_internal_name.xml"), "FOLDER1", true,
         "files"},  // found before the gap
        {rootLevelKeyFile(folder), "a", false, kUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.internalName);
        CString fromFile = kUnchanged;
        EXPECT_EQ(SJP_GetValueFromFile(c.file, c.internalName, "Category", fromFile), c.found);
        EXPECT_EQ(fromFile, c.value);

        const std::unique_ptr<CXmlCursor> handle = loadHandle(c.file);
        // missing.xml has no handle, so that row checks the file form only.
        if (!handle) continue;
        CString fromHandle = kUnchanged;
        EXPECT_EQ(SJP_GetValue(handle.get(), c.internalName, "Category", fromHandle), c.found);
        EXPECT_EQ(fromHandle, c.value);
    }

    CString value = kUnchanged;
    EXPECT_FALSE(SJP_GetValue(nullptr, "FOLDER1", "Category", value));
    EXPECT_EQ(value, kUnchanged);
}

// ---- SJP_GetAllValues ------------------------------------------------------

TEST(GetAllValuesTest, ReplacesTheListWithNamesAndTextsOfTheProfile) {
    // The old entry must disappear: this call replaces the list, where the listing of destinations
    // appends. A repeated key is kept, so Category appears twice with its two texts, though a
    // single lookup gives just the first.
    CStringList list{"old"};
    EXPECT_TRUE(SJP_GetAllValues(fixture("three_profiles.xml"), "MAIL1", list));
    EXPECT_EQ(joined(list), "InternalName|MAIL1|Category|mail|Category|second");

    // Uses the list still filled by the call before, so leftovers of MAIL1 would show. The key
    // with an empty text keeps its place as an empty entry, seen as the two bars after Empty;
    // names and texts therefore stay in pairs.
    EXPECT_TRUE(SJP_GetAllValues(fixture("three_profiles.xml"), "PRINT1", list));
    EXPECT_EQ(joined(list), "InternalName|PRINT1|Empty||Nested|p");
}

TEST(GetAllValuesTest, Failures) {
    struct Case {
        const char* file;
        const char* internalName;
        std::string list;  // afterwards; it starts as "old"
    };
    // The list survives when the file is missing or has no profiles, but is emptied when a walk
    // over profiles does not find the name. That holds for a walk cut short by a missing
    // InternalName too, a case in which the single value lookup leaves its output unchanged.
    const Case cases[] = {
        {"missing.xml", "FOLDER1", "old"},
        {"no_profiles.xml", "FOLDER1", "old"},
        {"three_profiles.xml", "NOPE", ""},
        {"second_lacks_internal_name.xml", "PRINT1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.internalName);
        CStringList list{"old"};
        EXPECT_FALSE(SJP_GetAllValues(fixture(c.file), c.internalName, list));
        EXPECT_EQ(joined(list), c.list);
    }
}

// ---- SJP_NextDestination ---------------------------------------------------

struct Step {
    // The result of one SJP_NextDestination call with its outputs. The status goes in as well as
    // out.
    bool result;
    CString next;
    int status;
    CString value;
};

// Makes one call with marked outputs, so that untouched ones can be recognised. With the default
// empty key no value is stored, unlike in SJP_GetValue, where an empty key gives the first child
// element's text.
Step step(const std::string& path, const CString& current, int status, const CString& key = "") {
    Step s{false, kUnchanged, status, kUnchanged};
    s.result = SJP_NextDestination(path, current, s.next, s.status, key, s.value);
    return s;
}

void expectStep(const Step& actual, bool result, const CString& next, int status,
                const CString& value) {
    EXPECT_EQ(actual.result, result);
    EXPECT_EQ(actual.next, next);
    EXPECT_EQ(actual.status, status);
    EXPECT_EQ(actual.value, value);
}

TEST(NextDestinationTest, FullWalkVisitsEveryProfileOnceAndEndsWith55) {
    const std::string path = fixture("three_profiles.xml");
    std::vector<std::string> visited;
    CString current;
    CString value = "start";
    int status = SJP_STATUS_FIRST;
    std::vector<std::string> values;
    // The same string is passed as the current name and as the output for the next one, so the
    // name must be used before it is overwritten.
    while (SJP_NextDestination(path, current, current, status, "Category", value)) {
        visited.push_back(current);
        values.push_back(value);
        // The call does not change SJP_STATUS_FIRST itself. Left at that status, each call would
        // start over and give FOLDER1 again, so the caller has to switch to another value after
        // the first step.
        if (status == SJP_STATUS_FIRST) status = 0;
        // Ends the test if the walk does not stop by itself; three visits are expected.
        ASSERT_LT(visited.size(), 10u);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"FOLDER1", "MAIL1", "PRINT1"}));
    // PRINT1 has no Category: the value of the step before stays.
    EXPECT_EQ(values, (std::vector<std::string>{"files", "mail", "mail"}));
    // The call that returns false sets the end status but leaves the name at the last profile.
    EXPECT_EQ(status, SJP_STATUS_LAST);
    EXPECT_EQ(current, "PRINT1");
}

TEST(NextDestinationTest, StatusAndOutputsOfEachOutcome) {
    const std::string path = fixture("three_profiles.xml");
    {
        SCOPED_TRACE("44 gives the first profile, whatever the current name");
        // PRINT1 is the last profile; stepping on from it would fail, so getting FOLDER1 shows
        // that the name is ignored with this status.
        expectStep(step(path, "PRINT1", SJP_STATUS_FIRST), true, "FOLDER1", SJP_STATUS_FIRST,
                   kUnchanged);
        // The key is read from the profile stepped to, not from the current one. A key that
        // profile lacks leaves the value alone and the step still succeeds, where SJP_GetValue
        // would return false and store a space.
        expectStep(step(path, "", SJP_STATUS_FIRST, "Category"), true, "FOLDER1", SJP_STATUS_FIRST,
                   "files");
        expectStep(step(path, "", SJP_STATUS_FIRST, "Missing"), true, "FOLDER1", SJP_STATUS_FIRST,
                   kUnchanged);
    }
    {
        SCOPED_TRACE("any other status steps on and is kept");
        expectStep(step(path, "FOLDER1", 0), true, "MAIL1", 0, kUnchanged);
        expectStep(step(path, "MAIL1", 7, "Nested"), true, "PRINT1", 7, "p");
    }
    {
        SCOPED_TRACE("failures");
        // False has several meanings, told apart by the status: the current profile was the last
        // one, or no profile has that name. The name and the value stay untouched in both cases.
        expectStep(step(path, "PRINT1", 0), false, kUnchanged, SJP_STATUS_LAST, kUnchanged);
        expectStep(step(path, "NOPE", 0), false, kUnchanged, SJP_STATUS_UNKNOWN, kUnchanged);
        expectStep(step(path, "mail1", 0), false, kUnchanged, SJP_STATUS_UNKNOWN, kUnchanged);
        // Tried with a stepping status and with the first-profile status. A file that does not
        // load replaces either with SJP_STATUS_NOT_LOADED. A file that loads but has no profiles
        // leaves the status as passed in, so the caller has to look at the return value and not at
        // the status alone.
        for (int status : {0, SJP_STATUS_FIRST}) {
            expectStep(step(fixture("missing.xml"), "FOLDER1", status), false, kUnchanged,
                       SJP_STATUS_NOT_LOADED, kUnchanged);
            expectStep(step(fixture("malformed.xml"), "FOLDER1", status), false, kUnchanged,
                       SJP_STATUS_NOT_LOADED, kUnchanged);
            expectStep(step(fixture("no_profiles.xml"), "FOLDER1", status), false, kUnchanged,
                       status, kUnchanged);
        }
        // The gap is reached before PRINT1 is.
        expectStep(step(fixture("second_lacks_internal_name.xml"), "PRINT1", 0), false, kUnchanged,
                   0, kUnchanged);
        // The profile after FOLDER1 has no name to hand out.
        expectStep(step(fixture("second_lacks_internal_name.xml"), "FOLDER1", 0, "Category"), false,
                   kUnchanged, 0, kUnchanged);
    }
}

TEST(NextDestinationTest, RepeatedNameAlwaysContinuesAfterItsFirstProfile) {
    const std::string path = fixture("same_internal_name_twice.xml");
    // The position is carried by the name alone. With profiles SAME, OTHER, SAME, the step from
    // the second SAME is taken from the first one and gives OTHER again, so a loop over such a
    // file would go round without reaching SJP_STATUS_LAST.
    expectStep(step(path, "SAME", 0), true, "OTHER", 0, kUnchanged);
    expectStep(step(path, "OTHER", 0), true, "SAME", 0, kUnchanged);
    expectStep(step(path, "SAME", 0), true, "OTHER", 0, kUnchanged);
}

TEST(NextDestinationTest, RootLevelKeyMakesTheWalkFail) {
    TempDir folder;
    const std::string path = rootLevelKeyFile(folder);
    // Asking for the first profile does not help: the root's child has no InternalName to give,
    // and the status stays as passed in.
    expectStep(step(path, "", SJP_STATUS_FIRST), false, kUnchanged, SJP_STATUS_FIRST, kUnchanged);
}

}  // namespace
}  // namespace zevxmlul::test
