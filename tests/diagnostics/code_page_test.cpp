// The 8-bit code page: names are checked when set, cursor arguments are
// converted into the UTF-8 document and results back, documents on disk stay
// UTF-8, and what has no counterpart is refused with where it is.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/com_errors.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// The tests switch the process-wide code page with SetCodePage, pass cursors bytes in that code
// page, and check both what comes back and what lands in the file as UTF-8. The byte strings in a
// test therefore depend on the last SetCodePage call before them. Refusals are checked twice,
// through the raised code and through LastError, which has to be cleared first where an older
// error could be mistaken for a new one. The last test changes the code page while other threads
// are converting.
constexpr char kNoTranslation[] = "0x80070459";

class CodePageTest : public ::testing::Test {
protected:
    // Runs even after a failed assertion, so a code page left by one test cannot change how the
    // next one's strings are read.
    void TearDown() override { ASSERT_TRUE(SetCodePage("UTF-8")); }
    TempDir dir;
};

#ifndef _WIN32
// On Windows the default is the ANSI code page: see the Windows suite.
TEST_F(CodePageTest, DefaultIsUtf8) { EXPECT_STREQ(CodePage(), "UTF-8"); }
#endif

TEST_F(CodePageTest, NamesAreCheckedAtOnce) {
    struct Row {
        const char* name;
        bool known;
    };
    const Row rows[] = {{"windows-1252", true}, {"ISO-8859-1", true},         {"cp850", true},
                        {"utf8", true},         {"no-such-code-page", false}, {"", false},
                        {nullptr, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name != nullptr ? row.name : "null");
        // Every row starts from the same code page, so a refused name has a known one to keep.
        ASSERT_TRUE(SetCodePage("UTF-8"));
        // Without this, the error left by an earlier refused row could be taken for one raised by
        // this row.
        ClearLastError();
        EXPECT_EQ(SetCodePage(row.name), row.known);
        if (row.known) {
            // The name is given back as it was set, so utf8 is not turned into UTF-8.
            EXPECT_STREQ(CodePage(), row.name);
            EXPECT_EQ(LastError().kind, ErrorKind::None);
        } else {
            EXPECT_STREQ(CodePage(), "UTF-8") << "a refused name keeps the code page";
            EXPECT_EQ(LastError().kind, ErrorKind::BadArgument);
        }
    }
}

TEST_F(CodePageTest, ArgumentsAndResultsAreInTheCodePageAndFilesInUtf8) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    const std::string path = dir.file("d.xml");
    {
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.InsertElementAfter("caf\xE9", nullptr));
        // In windows-1252 the byte 0x80 is the euro sign. The file must hold it as E2 82 AC, and
        // reading the attribute must return the single byte again.
        ASSERT_TRUE(cursor.AssignAttribute("n\xE4me", "\x80 5"));
        ASSERT_TRUE(cursor.InsertChildElementAfter("t", "\xE9t\xE9"));
        ASSERT_TRUE(cursor.WriteToFile(path.c_str()));
    }
    const std::string bytes = readFile(path);
    EXPECT_NE(bytes.find("<caf\xC3\xA9 n\xC3\xA4me=\"\xE2\x82\xAC 5\">"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("\xC3\xA9t\xC3\xA9"), std::string::npos) << bytes;

    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(path.c_str()));
    ASSERT_TRUE(cursor.SeekElement("caf\xE9"));
    EXPECT_EQ(cursor.ElementName(), "caf\xE9");
    EXPECT_EQ(cursor.ElementAttribute("n\xE4me"), "\x80 5");
    ASSERT_TRUE(cursor.SeekChildElement("t"));
    EXPECT_EQ(cursor.ChildElementText(), "\xE9t\xE9");
    // The root has no text of its own, so this shows that ElementText takes in the text of the
    // child.
    EXPECT_EQ(cursor.ElementText(), "\xE9t\xE9");
}

TEST_F(CodePageTest, TheExportsUseTheCodePage) {
    ASSERT_TRUE(SetCodePage("ISO-8859-1"));
    const std::string path = dir.file("d.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), 1);
    ASSERT_EQ(DIR_createDevice(path, "printer", "D\xFC", "Z\xFCrich", ""), 1);
    EXPECT_NE(readFile(path).find("Z\xC3\xBCrich"), std::string::npos);
    // The removal finds the device only if D\xFC is converted to the same key that was stored when
    // it was created.
    EXPECT_EQ(DIR_removeDevice(path, "D\xFC"), 1);
}

TEST_F(CodePageTest, WhatHasNoCounterpartIsRefused) {
    const std::string path = dir.file("wide.xml");
    writeFile(path, "<a>\xE4\xB8\xAD</a>");  // a CJK character, not in windows-1252
    ASSERT_TRUE(SetCodePage("windows-1252"));
    CXmlCursor cursor;
    // Loading succeeds because the document stays in UTF-8 internally. The refusal comes only when
    // the text has to be handed out in the code page.
    ASSERT_TRUE(cursor.ReadFromFile(path.c_str()));
    ASSERT_TRUE(cursor.SeekElement("a"));
    EXPECT_EQ(raised([&] { cursor.ElementText(); }), kNoTranslation);
    EXPECT_EQ(LastError().kind, ErrorKind::BadArgument);

    // 0x81 is not a windows-1252 character.
    ClearLastError();
    EXPECT_EQ(raised([&] { cursor.InsertChildElementAfter("b", "x\x81"); }), kNoTranslation);
    EXPECT_EQ(LastError().kind, ErrorKind::BadArgument);
    EXPECT_NE(LastError().message.find("windows-1252"), std::string::npos) << LastError().message;
    // Offsets count from one, so the 0x81 after the x is byte 2.
    EXPECT_NE(LastError().message.find("byte 2"), std::string::npos) << LastError().message;
}

TEST_F(CodePageTest, Utf8RefusesInvalidBytesWithTheirOffset) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.InsertElementAfter("a", nullptr));
    // 0xE9 opens a three-byte sequence in UTF-8, but the string ends there, so the third byte is
    // the one reported.
    EXPECT_EQ(raised([&] { cursor.InsertChildElementAfter("b", "ab\xE9"); }), kNoTranslation);
    EXPECT_NE(LastError().message.find("byte 3"), std::string::npos) << LastError().message;
}

TEST_F(CodePageTest, OtherThreadsFollowAChange) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    std::string name;
    // The thread is joined in the same statement, so name can be read afterwards without a lock.
    std::thread([&] {
        CXmlCursor cursor;
        cursor.InsertElementAfter("\xE9", nullptr);
        name = cursor.DocumentText();
    }).join();
    // DocumentText is converted as well, so the name appears as the single byte here and as two
    // bytes after the switch to UTF-8.
    EXPECT_NE(name.find("<\xE9/>"), std::string::npos) << name;
    ASSERT_TRUE(SetCodePage("UTF-8"));
    std::thread([&] {
        CXmlCursor cursor;
        cursor.InsertElementAfter("\xC3\xA9", nullptr);
        name = cursor.DocumentText();
    }).join();
    EXPECT_NE(name.find("<\xC3\xA9/>"), std::string::npos) << name;
}

// Calls on other threads while the code page changes under them: each call
// converts with one code page or the other, never with half of one. Both
// code pages here map 0xE9 to the same character.
TEST(Threads, TheCodePageChangesWhileOtherThreadsConvert) {
    // Set before any thread starts, because caf\xE9 is not valid UTF-8 and would be refused on the
    // first insert.
    ASSERT_TRUE(SetCodePage("windows-1252"));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> converters;
    for (int t = 0; t < 4; ++t) {
        converters.emplace_back([&] {
            while (!stop.load()) {
                CXmlCursor cursor;
                cursor.InsertElementAfter("caf\xE9", nullptr);
                if (cursor.ElementName() != "caf\xE9") ++wrong;
            }
        });
    }
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(SetCodePage(i % 2 == 0 ? "ISO-8859-1" : "windows-1252"));
    stop.store(true);
    // The converters must be finished before the code page goes back to UTF-8, since one still
    // running would have its \xE9 refused, and an exception that leaves a thread ends the process.
    for (std::thread& converter : converters) converter.join();
    EXPECT_EQ(wrong.load(), 0);
    // This test does not use the fixture, so it has to restore the code page itself.
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

}  // namespace
}  // namespace zevxmlul::test
