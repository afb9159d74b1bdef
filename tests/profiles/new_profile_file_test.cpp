// SJP_AddNewProfile2NewXMLFile: a new destination profile file holding one
// profile with the seven standard keys.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "profile_support.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul::test {
namespace {

// profileName, then the texts of the seven standard keys.
using Arguments = std::array<CString, 8>;

// The first entry holds a space and a slash on purpose: the first test expects it back as the
// element name Copy_To-Folder. The fourth entry, FOLDER1, is the InternalName text, by which the
// tests look the profile up.
const Arguments kArguments = {
    "Copy To/Folder", "Copy to a folder", "2.1", "FOLDER1", "HKLM\\Software\\Folder", "copy",
    "files",          "pdf;tif"};

bool addToNewFile(const std::string& path, const Arguments& a) {
    return SJP_AddNewProfile2NewXMLFile(path, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

TEST(NewProfileFileTest, WritesOneProfileWithTheStandardKeysInOrder) {
    TempDir folder;
    const std::string path = folder.file("profiles.xml");
    ASSERT_TRUE(addToNewFile(path, kArguments));

    EXPECT_EQ(profilesIn(path),
              "MASTER.DESTINATION.XML.FILE{Copy_To-Folder(Description.all=Copy to a "
              "folder,ProfileVersion=2.1,"
              "InternalName=FOLDER1,PathRegistryKey=HKLM\\Software\\Folder,AccessMethod=copy,"
              "Category=files,"
              "SupportFileTypes=pdf;tif)}");

    CStringList namesAndValues;
    ASSERT_TRUE(SJP_GetAllValues(path, "FOLDER1", namesAndValues));
    // Seven keys give a name entry and a text entry each, which makes 14. The profile's element
    // name is not in the list.
    EXPECT_EQ(namesAndValues.size(), 14u);
    // A temporary file left beside the target would show up as a second line here.
    EXPECT_EQ(listFolder(folder.path()), "profiles.xml\n");
}

TEST(NewProfileFileTest, ReplacesAnExistingFile) {
    TempDir folder;
    const std::string path = copyFixture(folder, "three_profiles.xml");
    ASSERT_TRUE(addToNewFile(path, kArguments));
    CStringList names;
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, path), SJP_RESULT_SUCCESS);
    // The fixture has a FOLDER1 profile of its own, so it is the absence of MAIL1 and PRINT1 that
    // shows the old content is gone.
    EXPECT_EQ(joined(names), "FOLDER1");
}

TEST(NewProfileFileTest, AnyEmptyArgumentWritesNothing) {
    // Blanks one of the eight arguments per round, in a fresh folder. An existing target must keep
    // its bytes, and a new target must not be created.
    for (std::size_t empty = 0; empty < kArguments.size(); ++empty) {
        SCOPED_TRACE("empty argument " + std::to_string(empty));
        TempDir folder;
        const std::string existing = copyFixture(folder, "three_profiles.xml");
        const std::string before = snapshot(folder, existing);
        Arguments arguments = kArguments;
        arguments[empty].clear();
        EXPECT_FALSE(addToNewFile(existing, arguments));
        EXPECT_EQ(snapshot(folder, existing), before);
        EXPECT_FALSE(addToNewFile(folder.file("new.xml"), arguments));
        EXPECT_FALSE(fileExists(folder.file("new.xml")));
    }
    // An empty path is refused with false too; it does not raise.
    EXPECT_FALSE(addToNewFile("", kArguments));
}

TEST(NewProfileFileTest, RefusedNamesAndTargetsRaiseAndWriteNothing) {
    TempDir folder;
    Arguments badName = kArguments;
    // An XML element name cannot start with a digit. This is reported by raising, unlike an empty
    // argument, which returns false.
    badName[0] = "1st";
    EXPECT_EQ(raised([&] { addToNewFile(folder.file("new.xml"), badName); }), kRaisesInvalidArg);
    EXPECT_FALSE(fileExists(folder.file("new.xml")));

    const std::string readOnly = copyFixture(folder, "three_profiles.xml");
    makeReadOnly(readOnly);
    const std::string before = snapshot(folder, readOnly);
    EXPECT_EQ(raised([&] { addToNewFile(readOnly, kArguments); }), kRaisesAccessDenied);
    EXPECT_EQ(snapshot(folder, readOnly), before);
}

}  // namespace
}  // namespace zevxmlul::test
