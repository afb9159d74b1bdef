// How an HRESULT is written: the one formatter that the messages of raised
// errors, the tool and the tests share.

#include <gtest/gtest.h>

#include <string>

#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// Compares FormatHResult and the what() text of _com_error with fixed strings. The first table
// pins the digits; the later tests rely on them and check the message around them: "HRESULT ", the
// code, its meaning in brackets and, when a cause was given, a colon and the cause. The tests
// share no state, so their order does not matter.
TEST(HResultText, EightUpperCaseHexDigits) {
    // The small codes guard the zero padding: 1 must give 0x00000001, not 0x1. The code with every
    // bit set shows that a negative HRESULT is written as its unsigned bits.
    const struct {
        HRESULT hr;
        const char* text;
    } cases[] = {
        {S_OK, "0x00000000"},
        {S_FALSE, "0x00000001"},
        {E_ACCESSDENIED, "0x80070005"},
        {E_POINTER, "0x80004003"},
        {HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), "0x80070459"},
        {static_cast<HRESULT>(0xFFFFFFFFu), "0xFFFFFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatHResult(c.hr), c.text);
}

TEST(HResultText, RaisedErrorsWriteTheCodeTheSameWay) {
    // With a cause the message ends in ": /tmp/a.xml"; without one it stops at the closing bracket
    // and leaves no colon behind.
    const _com_error withCause(E_ACCESSDENIED, "/tmp/a.xml");
    EXPECT_EQ(std::string(withCause.what()), "HRESULT 0x80070005 (access denied): /tmp/a.xml");
    const _com_error withoutCause(E_FAIL);
    EXPECT_EQ(std::string(withoutCause.what()), "HRESULT 0x80004005 (unspecified failure)");
}

// The meaning a raised error's message gives each code types.h names; the
// ones without a meaning of their own are written "error".
TEST(HResultText, EachNamedCodeHasItsMeaning) {
    const struct {
        HRESULT hr;
        const char* meaning;
    } cases[] = {
        {E_POINTER, "invalid pointer: no document or no position"},
        {E_OUTOFMEMORY, "out of memory"},
        {E_INVALIDARG, "invalid argument"},
        {E_FAIL, "unspecified failure"},
        {E_ABORT, "error"},
        {E_ACCESSDENIED, "access denied"},
        {REGDB_E_CLASSNOTREG, "class not registered"},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "file not found"},
        {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "path not found"},
        {HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), "write fault"},
        {HRESULT_FROM_WIN32(ERROR_READ_FAULT), "read fault"},
        {HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), "sharing violation: the file is in use"},
        {HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL), "disk full"},
        {HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), "error"},
        {HRESULT_FROM_WIN32(ERROR_DISK_FULL), "disk full"},
        {HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), "file name too long"},
        {HRESULT_FROM_WIN32(ERROR_DIRECTORY), "not a file"},
        {HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
         "no Unicode translation: text is not valid UTF-8"},
        {static_cast<HRESULT>(0x8000FFFFu), "error"},
    };
    // Since FormatHResult writes the expected digits too, a mismatch here points to the meaning or
    // the layout.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(_com_error(c.hr, "x").what()),
                  "HRESULT " + FormatHResult(c.hr) + " (" + c.meaning + "): x");
}

}  // namespace
}  // namespace zevxmlul::test
