// The version macros and the library's own version agree.

#include <gtest/gtest.h>

#include <string>

#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

TEST(Version, TheLibraryIsTheVersionOfItsHeaders) {
    EXPECT_STREQ(Version(), ZEVXMLUL_VERSION_STRING);
    const std::string parts = std::to_string(ZEVXMLUL_VERSION_MAJOR) + "." +
                              std::to_string(ZEVXMLUL_VERSION_MINOR) + "." +
                              std::to_string(ZEVXMLUL_VERSION_PATCH);
    EXPECT_EQ(parts, ZEVXMLUL_VERSION_STRING);
    // Two decimal digits each are set aside for minor and patch: 1.2.3 would give 10203. Numbers
    // keep the order of versions only while both stay below 100.
    EXPECT_EQ(ZEVXMLUL_VERSION, ZEVXMLUL_VERSION_MAJOR * 10000 + ZEVXMLUL_VERSION_MINOR * 100 +
                                    ZEVXMLUL_VERSION_PATCH);
}

}  // namespace
}  // namespace zevxmlul::test
