/*
 * Runs the calls that treat a directory file as a whole: creating it, reading its version and
 * loading it into a caller's cursor. Creating throws away whatever the file held, while the two
 * reading calls have to leave its bytes alone. They differ when the file cannot be loaded: the
 * version call succeeds with an empty string, the loading call returns a result of its own.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

class DocumentTest : public DirectoryTest {};

TEST_F(DocumentTest, CreateReplacesAnyFileWithAnEmptyDevicesRoot) {
    // Content that cannot be parsed shows that creating does not load the old file first.
    writeFile(path(), "not xml at all");
    EXPECT_EQ(DIR_createVersionAndDevices(path(), "ignored"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), "DEVICES");
    const std::string once = Bytes();

    EXPECT_EQ(DIR_createVersionAndDevices(path(), ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Bytes(), once) << "a second call gives the same document, not a second root";
}

TEST_F(DocumentTest, CreateMakesAMissingFile) {
    EXPECT_EQ(DIR_createVersionAndDevices(path(), ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), "DEVICES");
    EXPECT_EQ(Bytes(), Serialised("<DEVICES/>"));
}

struct VersionCase {
    const char* fixture;  // nullptr: no file
    const char* version;
};

TEST_F(DocumentTest, VersionIsTheNumberOfARootNamedVersion) {
    const VersionCase cases[] = {
        {"version_root.xml", "3"},
        {"versioned_devices.xml", "2"},
        {"version_without_number.xml", ""},
        {"version_lowercase.xml", ""},
        {"d1.xml", ""},
        {"malformed.xml", ""},
        {nullptr, ""},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "no file");
        // Removes what the previous row left, so the row without a fixture really meets a missing
        // file.
        std::remove(path().c_str());
        std::string before;
        if (c.fixture) before = UseFixture(c.fixture);

        // Starts with text in it, so the rows that expect an empty version prove that the call
        // clears the string.
        CString version = "stale";
        EXPECT_EQ(DIR_getVersion(path(), version), DIR_RESULT_SUCCESS);
        EXPECT_EQ(version, c.version);
        if (c.fixture) {
            EXPECT_EQ(Bytes(), before) << "reading writes nothing";
        }
    }
    // Depends on the row without a file being the last one: asking for a version must not create
    // the file.
    EXPECT_FALSE(fileExists(path()));
}

TEST_F(DocumentTest, GetXmlCodeLoadsTheFileIntoTheCallersDocument) {
    const std::string before = UseFixture("versioned_devices.xml");
    CXmlCursor caller;
    ASSERT_TRUE(caller.ReadFromText("<OTHER><CHILD/></OTHER>"));
    ASSERT_TRUE(caller.SeekElement("OTHER"));
    ASSERT_TRUE(caller.SeekChildElement("CHILD"));

    EXPECT_EQ(DIR_getXMLCode(path(), caller), DIR_RESULT_SUCCESS);

    // The caller's positions are its own and stay where they were.
    EXPECT_EQ(caller.ElementName(), "OTHER");
    EXPECT_EQ(caller.ChildElementName(), "CHILD");
    // The old positions still point at OTHER and CHILD, so they are cleared before the search; it
    // then starts at the root of the newly loaded document.
    caller.ClearPositions();
    ASSERT_TRUE(caller.SeekElement(nullptr));
    EXPECT_EQ(caller.ElementName(), "VERSION");
    EXPECT_EQ(caller.ElementAttribute("NUMBER"), "2");
    EXPECT_TRUE(caller.SeekChildElement("DEVICES"));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(DocumentTest, GetXmlCodeOfAFileThatDoesNotLoadIsMinusFive) {
    CXmlCursor caller;
    EXPECT_EQ(DIR_getXMLCode(path(), caller), DIR_RESULT_DOCUMENT_NOT_LOADED);
    UseFixture("malformed.xml");
    EXPECT_EQ(DIR_getXMLCode(path(), caller), DIR_RESULT_DOCUMENT_NOT_LOADED);
    // The failed load must not have touched the file either.
    EXPECT_EQ(Bytes(), FixtureText("malformed.xml"));
}

}  // namespace
}  // namespace zevxmlul::test
