// Whatever the library accepts and writes, it must be able to load again:
// otherwise the next call finds a file that "does not load" (DIR_ returns -2,
// PM_ moves it aside and starts a new print list). libxml2 refuses names
// longer than 50,000 bytes, attribute values and text nodes of about
// 10,000,000 bytes, and, given one large block of memory, attribute values of
// more than a few hundred bytes that stand beyond its first 10,000,000 bytes.

#include <gtest/gtest.h>

#include <string>

#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// Either the edit is refused with E_INVALIDARG and nothing is written, or
// the written document loads again, whole.
template <class Edit>
void acceptedMeansLoadable(Edit&& edit) {
    TempDir folder;
    const std::string path = folder.file("doc.xml");
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromText("<r><a/></r>"));
    ASSERT_TRUE(cursor.SeekElement("r"));
    try {
        edit(cursor);
    } catch (const _com_error& error) {
        EXPECT_EQ(hex(error.Error()), hex(E_INVALIDARG));
        return;
    }
    ASSERT_TRUE(cursor.WriteToFile(path.c_str()));
    CXmlCursor reader;
    ASSERT_TRUE(reader.ReadFromFile(path.c_str())) << "written but not loadable";
    EXPECT_EQ(reader.DocumentText(), cursor.DocumentText());
}

TEST(SizeLimits, LongElementName) {
    acceptedMeansLoadable(
        [](CXmlCursor& c) { c.InsertChildElementAfter(std::string(50001, 'n').c_str(), "t"); });
}

TEST(SizeLimits, LongAttributeName) {
    acceptedMeansLoadable(
        [](CXmlCursor& c) { c.AssignAttribute(std::string(50001, 'n').c_str(), "v"); });
}

TEST(SizeLimits, LongAttributeValue) {
    acceptedMeansLoadable(
        [](CXmlCursor& c) { c.AssignAttribute("v", std::string(10000000, 'v').c_str()); });
}

TEST(SizeLimits, EscapedAttributeValue) {
    // Written as "&amp;" five times over: 10,000,000 bytes in the file.
    acceptedMeansLoadable(
        [](CXmlCursor& c) { c.AssignAttribute("v", std::string(2000000, '&').c_str()); });
}

TEST(SizeLimits, LongText) {
    acceptedMeansLoadable(
        [](CXmlCursor& c) { c.InsertChildElementAfter("t", std::string(10000001, 't').c_str()); });
}

TEST(SizeLimits, AttributeBeyondTenMegabytes) {
    acceptedMeansLoadable([](CXmlCursor& c) {
        c.InsertChildElementAfter("big", std::string(6000000, 't').c_str());
        c.InsertChildElementAfter("big", std::string(6000000, 't').c_str());
        c.InsertChildElementAfter("late", nullptr);
        c.AssignChildAttribute("v", std::string(1000, 'v').c_str());
    });
}

// The same through an export: a directory past 10 MB keeps taking devices.
TEST(SizeLimits, LargeDirectoryStaysEditable) {
    TempDir folder;
    const std::string path = folder.file("devices.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(path, "t", "D1", std::string(6000000, 'n'), ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(path, "t", "D2", std::string(6000000, 'n'), ""), DIR_RESULT_SUCCESS);
    const std::string longType(1000, 't');
    const std::string outcomeOfAdd =
        outcome([&] { return result(DIR_createDevice(path, longType, "D3", "n", "")); });
    EXPECT_TRUE(outcomeOfAdd == "1" || outcomeOfAdd == raisedText(E_INVALIDARG)) << outcomeOfAdd;
    EXPECT_EQ(DIR_createDevice(path, "t", "D4", "n", ""), DIR_RESULT_SUCCESS)
        << "the directory no longer loads";
}

}  // namespace
}  // namespace zevxmlul::test
