// The suites pass UTF-8 strings, which is the library's default code page on
// Linux. On Windows the default is the process's ANSI code page, so each
// suite chooses UTF-8 first, as a Windows caller with UTF-8 strings does.
// What the default is on Windows is the Windows suite's business.

#include <gtest/gtest.h>

#include "zevxmlul/code_page.h"

namespace {

class Utf8Strings : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(zevxmlul::SetCodePage("UTF-8")); }
};

[[maybe_unused]] ::testing::Environment* const g_utf8Strings =
    ::testing::AddGlobalTestEnvironment(new Utf8Strings);

}  // namespace
