// How an HRESULT is written: the one formatter that the messages of raised
// errors, the tool and the tests share.

#include <gtest/gtest.h>

#include <string>

#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

TEST(HResultText, EightUpperCaseHexDigits) {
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
    const _com_error withCause(E_ACCESSDENIED, "/tmp/a.xml");
    EXPECT_EQ(std::string(withCause.what()), "HRESULT 0x80070005 (access denied): /tmp/a.xml");
    const _com_error withoutCause(E_FAIL);
    EXPECT_EQ(std::string(withoutCause.what()), "HRESULT 0x80004005 (unspecified failure)");
}

}  // namespace
}  // namespace zevxmlul::test
