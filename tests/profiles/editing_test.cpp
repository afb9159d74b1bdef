// Changing destination profile files in place: SJP_AddNewProfile and
// SJP_ModifyXMLFile, their result codes, and that every call that does not
// succeed leaves the file as it was.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "profile_support.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul::test {
namespace {

// profileName, then the texts of the seven standard keys.
using Arguments = std::array<CString, 8>;

// Varies just the two names that have to be unique in a file, the element name and the
// InternalName, and fills the rest with fixed texts. The order is that of the parameters of
// SJP_AddNewProfile, with InternalName at index 3.
Arguments newProfile(const CString& profileName, const CString& internalName) {
    return {profileName, "d", "1", internalName, "key", "copy", "c", "pdf"};
}

// Spreads the array over the eight text parameters, which lets a test blank out one of them by
// index. A raise passes through to the caller.
int add(const std::string& path, const Arguments& a) {
    return SJP_AddNewProfile(path, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// ---- SJP_AddNewProfile -----------------------------------------------------

TEST(AddNewProfileTest, PlacesTheProfileRightAfterTheFirstOne) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    // The profile name contains a space and a slash on purpose: the element is expected as
    // Scan_To-Share, while the InternalName SCAN1 is stored as given.
    ASSERT_EQ(add(path, newProfile("Scan To/Share", "SCAN1")), SJP_RESULT_SUCCESS);

    CStringList names;
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, path), SJP_RESULT_SUCCESS);
    // The new name comes second and not last, so the order of the existing profiles is kept around
    // it.
    EXPECT_EQ(joined(names), "FOLDER1|SCAN1|MAIL1|PRINT1");

    CStringList values;
    ASSERT_TRUE(SJP_GetAllValues(path, "SCAN1", values));
    // Lists key and value in turn, which fixes both the order of the seven keys and which argument
    // goes to which key.
    EXPECT_EQ(joined(values),
              "Description.all|d|ProfileVersion|1|InternalName|SCAN1|PathRegistryKey|key|"
              "AccessMethod|copy|"
              "Category|c|SupportFileTypes|pdf");
    // The leading space and the '(' make this match a whole element name that follows another
    // profile, not part of a longer name.
    EXPECT_NE(profilesIn(path).find(" Scan_To-Share("), std::string::npos) << profilesIn(path);
    EXPECT_EQ(listFolder(folder.path()), "three_profiles.xml\n");
}

TEST(AddNewProfileTest, RefusalsLeaveTheFileAsItWas) {
    struct Case {
        const char* what;
        const char* file;
        Arguments arguments;
        int result;
    };
    // Rows with two reasons to refuse settle the order of the checks: "Mail" and "MAIL1" are both
    // taken, and the result names the InternalName. The file with a profile that lacks an
    // InternalName is refused even though both new names are free, since the check cannot be
    // completed there.
    const Case cases[] = {
        {"InternalName taken, new element name", "three_profiles.xml", newProfile("New", "MAIL1"),
         SJP_RESULT_INTERNAL_NAME_TAKEN},
        {"InternalName is checked before the element name", "three_profiles.xml",
         newProfile("Mail", "MAIL1"), SJP_RESULT_INTERNAL_NAME_TAKEN},
        {"element name of a later profile", "three_profiles.xml", newProfile("Printer", "NEW1"),
         SJP_RESULT_ELEMENT_EXISTS},
        {"element name of the first profile", "three_profiles.xml", newProfile("Folder", "NEW1"),
         SJP_RESULT_ELEMENT_EXISTS},
        {"no profile", "no_profiles.xml", newProfile("New", "NEW1"), SJP_RESULT_FAILED},
        {"a profile without InternalName", "second_lacks_internal_name.xml",
         newProfile("New", "NEW1"), SJP_RESULT_FAILED},
        {"not well-formed", "malformed.xml", newProfile("New", "NEW1"), SJP_RESULT_NOT_LOADED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string path = copyFixture(folder, c.file);
        // Taken anew for each row, because every row has its own folder and its own copy.
        const std::string before = snapshot(folder, path);
        EXPECT_EQ(add(path, c.arguments), c.result);
        EXPECT_EQ(snapshot(folder, path), before);
    }
}

TEST(AddNewProfileTest, ElementNameCheckAppliesTheNameRule) {
    TempDir folder;
    const std::string path = folder.file("one_profile.xml");
    ASSERT_TRUE(SJP_AddNewProfile2NewXMLFile(path, "Copy To/Folder", "d", "1", "FOLDER1", "key",
                                             "copy", "c", "pdf"));
    const std::string before = snapshot(folder, path);
    // Both spellings turn into Copy_To-Folder, the element already present, so the comparison must
    // use the converted name. NEW1 is free, which leaves the element name as the only reason to
    // refuse.
    EXPECT_EQ(add(path, newProfile("Copy To/Folder", "NEW1")), SJP_RESULT_ELEMENT_EXISTS);
    EXPECT_EQ(add(path, newProfile("Copy_To-Folder", "NEW1")), SJP_RESULT_ELEMENT_EXISTS);
    EXPECT_EQ(snapshot(folder, path), before);

    // Here the slash is a space, so the element becomes Copy_To_Folder and differs in one
    // character. The call succeeds, and has to come after the snapshot comparison because it
    // changes the file.
    EXPECT_EQ(add(path, newProfile("Copy To Folder", "NEW1")), SJP_RESULT_SUCCESS);
    CStringList names;
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, path), SJP_RESULT_SUCCESS);
    EXPECT_EQ(joined(names), "FOLDER1|NEW1");
}

TEST(AddNewProfileTest, MissingFileAndEmptyArguments) {
    TempDir folder;
    // Adding does not create a file: that is left to SJP_AddNewProfile2NewXMLFile, and the folder
    // must stay empty.
    EXPECT_EQ(add(folder.file("missing.xml"), newProfile("New", "NEW1")), SJP_RESULT_NOT_LOADED);
    EXPECT_EQ(listFolder(folder.path()), "");

    const std::string path = copyFixture(folder, "three_profiles.xml");
    const std::string before = snapshot(folder, path);
    // Blanks each of the eight arguments in turn, starting from a fresh valid set, so that exactly
    // one is empty at a time.
    for (std::size_t empty = 0; empty < Arguments().size(); ++empty) {
        SCOPED_TRACE("empty argument " + std::to_string(empty));
        Arguments arguments = newProfile("New", "NEW1");
        arguments[empty].clear();
        EXPECT_EQ(add(path, arguments), SJP_RESULT_FAILED);
        // A missing file with valid arguments gives SJP_RESULT_NOT_LOADED, as above. Getting
        // SJP_RESULT_FAILED here shows that the arguments are checked first.
        EXPECT_EQ(add(folder.file("missing.xml"), arguments), SJP_RESULT_FAILED)
            << "checked before the file is opened";
    }
    EXPECT_EQ(add("", newProfile("New", "NEW1")), SJP_RESULT_FAILED);
    // One comparison covers all the refused calls, since none of them may have changed the file.
    EXPECT_EQ(snapshot(folder, path), before);
}

TEST(AddNewProfileTest, RefusedNameOrTargetRaisesAndLeavesTheFile) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    const std::string before = snapshot(folder, path);
    // An XML name cannot start with a digit, and the name rule does not repair that, so the call
    // raises instead of returning a result code.
    EXPECT_EQ(raised([&] { add(path, newProfile("1st", "NEW1")); }), kRaisesInvalidArg);
    EXPECT_EQ(snapshot(folder, path), before);

    makeReadOnly(path);
    // A second snapshot, because the first was taken before the access was changed. The arguments
    // are valid this time, so the write itself is what gets refused.
    const std::string readOnly = snapshot(folder, path);
    EXPECT_EQ(raised([&] { add(path, newProfile("New", "NEW1")); }), kRaisesAccessDenied);
    EXPECT_EQ(snapshot(folder, path), readOnly);
}

// ---- SJP_ModifyXMLFile -----------------------------------------------------

TEST(ModifyXmlFileTest, SetsTheFirstKeyElementOnly) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    // MAIL1 has two Category elements. Only the first takes the new text, and the second keeps its
    // value "second".
    ASSERT_EQ(SJP_ModifyXMLFile(path, "MAIL1", "Category", "changed"), SJP_RESULT_SUCCESS);
    CStringList values;
    ASSERT_TRUE(SJP_GetAllValues(path, "MAIL1", values));
    EXPECT_EQ(joined(values), "InternalName|MAIL1|Category|changed|Category|second");

    // A key element that exists without text is filled in place. Its position before Nested shows
    // that no second element was appended.
    ASSERT_EQ(SJP_ModifyXMLFile(path, "PRINT1", "Empty", "filled"), SJP_RESULT_SUCCESS);
    ASSERT_TRUE(SJP_GetAllValues(path, "PRINT1", values));
    EXPECT_EQ(joined(values), "InternalName|PRINT1|Empty|filled|Nested|p");
    EXPECT_EQ(listFolder(folder.path()), "three_profiles.xml\n");
}

TEST(ModifyXmlFileTest, AppendsAKeyTheProfileLacks) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    // FOLDER1 has no AccessMethod, so a missing key is no error: the element is added after the
    // profile's last key.
    ASSERT_EQ(SJP_ModifyXMLFile(path, "FOLDER1", "AccessMethod", "copy"), SJP_RESULT_SUCCESS);
    CStringList values;
    ASSERT_TRUE(SJP_GetAllValues(path, "FOLDER1", values));
    EXPECT_EQ(
        joined(values),
        "Description.all|Copy to a folder|InternalName|FOLDER1|Category|files|AccessMethod|copy");
}

TEST(ModifyXmlFileTest, RenamesAProfileToAFreeInternalName) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    // A rename is an ordinary change of the InternalName key, except that the new name must be
    // free. The profile keeps its place between the other two.
    ASSERT_EQ(SJP_ModifyXMLFile(path, "MAIL1", "InternalName", "MAIL2"), SJP_RESULT_SUCCESS);
    CStringList names;
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, path), SJP_RESULT_SUCCESS);
    EXPECT_EQ(joined(names), "FOLDER1|MAIL2|PRINT1");
}

TEST(ModifyXmlFileTest, RefusalsLeaveTheFileAsItWas) {
    struct Case {
        const char* what;
        const char* file;
        const char* internalName;
        const char* key;
        const char* newValue;
        int result;
    };
    // Changing InternalName first walks through the profiles to see whether the new name is taken.
    // That walk includes the target, so its own name counts as taken, and it comes before the
    // search for the target, so NOPE with MAIL1 reports the taken name. A profile without
    // InternalName stops either walk with SJP_RESULT_FAILED: renaming FOLDER1 fails although
    // FOLDER1 itself stands before the gap.
    const Case cases[] = {
        {"new InternalName is the target's own", "three_profiles.xml", "MAIL1", "InternalName",
         "MAIL1", SJP_RESULT_INTERNAL_NAME_TAKEN},
        {"new InternalName is another profile's", "three_profiles.xml", "MAIL1", "InternalName",
         "PRINT1", SJP_RESULT_INTERNAL_NAME_TAKEN},
        {"uniqueness is checked before the target", "three_profiles.xml", "NOPE", "InternalName",
         "MAIL1", SJP_RESULT_INTERNAL_NAME_TAKEN},
        {"no such profile", "three_profiles.xml", "NOPE", "Category", "x",
         SJP_RESULT_NO_SUCH_PROFILE},
        {"case counts", "three_profiles.xml", "mail1", "Category", "x", SJP_RESULT_NO_SUCH_PROFILE},
        {"key element starting with an element", "three_profiles.xml", "PRINT1", "Nested", "x",
         SJP_RESULT_FAILED},
        {"no profile", "no_profiles.xml", "FOLDER1", "Category", "x", SJP_RESULT_FAILED},
        {"gap before the target", "second_lacks_internal_name.xml", "PRINT1", "Category", "x",
         SJP_RESULT_FAILED},
        {"gap in the uniqueness walk", "second_lacks_internal_name.xml", "FOLDER1", "InternalName",
         "F2", SJP_RESULT_FAILED},
        {"not well-formed", "malformed.xml", "FOLDER1", "Category", "x", SJP_RESULT_NOT_LOADED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string path = copyFixture(folder, c.file);
        const std::string before = snapshot(folder, path);
        EXPECT_EQ(SJP_ModifyXMLFile(path, c.internalName, c.key, c.newValue), c.result);
        EXPECT_EQ(snapshot(folder, path), before);
    }
}

TEST(ModifyXmlFileTest, TargetFoundBeforeAGapIsChanged) {
    TempDir folder;
    const std::string path = copyFixture(folder, "second_lacks_internal_name.xml");
    // The counterpart of the gap rows above: the search ends at FOLDER1, before it reaches the
    // profile without InternalName. No uniqueness walk is needed because the key is not
    // InternalName.
    EXPECT_EQ(SJP_ModifyXMLFile(path, "FOLDER1", "Category", "x"), SJP_RESULT_SUCCESS);
    CString value;
    EXPECT_TRUE(SJP_GetValueFromFile(path, "FOLDER1", "Category", value));
    EXPECT_EQ(value, "x");
}

TEST(ModifyXmlFileTest, MissingFileAndEmptyArguments) {
    TempDir folder;
    EXPECT_EQ(SJP_ModifyXMLFile(folder.file("missing.xml"), "FOLDER1", "Category", "x"),
              SJP_RESULT_NOT_LOADED);
    EXPECT_EQ(listFolder(folder.path()), "");

    const std::string path = copyFixture(folder, "three_profiles.xml");
    const std::string before = snapshot(folder, path);
    // Each of the four arguments is empty once. An empty new value is refused like the others, so
    // this call cannot be used to clear a key.
    EXPECT_EQ(SJP_ModifyXMLFile("", "FOLDER1", "Category", "x"), SJP_RESULT_FAILED);
    EXPECT_EQ(SJP_ModifyXMLFile(path, "", "Category", "x"), SJP_RESULT_FAILED);
    EXPECT_EQ(SJP_ModifyXMLFile(path, "FOLDER1", "", "x"), SJP_RESULT_FAILED);
    EXPECT_EQ(SJP_ModifyXMLFile(path, "FOLDER1", "Category", ""), SJP_RESULT_FAILED);
    // With a value the same missing file gives SJP_RESULT_NOT_LOADED, so this result can only come
    // from the argument check.
    EXPECT_EQ(SJP_ModifyXMLFile(folder.file("missing.xml"), "FOLDER1", "Category", ""),
              SJP_RESULT_FAILED)
        << "checked before the file is opened";
    EXPECT_EQ(snapshot(folder, path), before);
}

TEST(ModifyXmlFileTest, RefusedKeyOrTargetRaisesAndLeavesTheFile) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    const std::string before = snapshot(folder, path);
    // Unlike a profile name, a key does not go through the name rule: its space is not turned into
    // '_', and the name is refused as an XML name.
    EXPECT_EQ(raised([&] { SJP_ModifyXMLFile(path, "FOLDER1", "bad key", "x"); }),
              kRaisesInvalidArg);
    EXPECT_EQ(snapshot(folder, path), before);

    makeReadOnly(path);
    // Taken again after makeReadOnly so that only the call is measured. FOLDER1 and its Category
    // both exist, so nothing but the write can stop the change.
    const std::string readOnly = snapshot(folder, path);
    EXPECT_EQ(raised([&] { SJP_ModifyXMLFile(path, "FOLDER1", "Category", "x"); }),
              kRaisesAccessDenied);
    EXPECT_EQ(snapshot(folder, path), readOnly);
}

}  // namespace
}  // namespace zevxmlul::test
