// Text that cannot enter the document raises the cursor's error as the value
// goes in; the function leaves before its write-back, so the file keeps its
// bytes even where part of a device was already built in memory.

#include <gtest/gtest.h>

#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

// Stands for bytes that do not form UTF-8. Bytes that are good UTF-8 but encode a character XML
// does not allow raise E_INVALIDARG instead.
const HRESULT kNotUtf8 = HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);

struct BadInput {
    const char* label;
    const char* fixture;
    // A plain function pointer, so the lambdas cannot capture anything and receive the path as
    // their argument.
    int (*call)(const std::string& path);
    HRESULT raised;
};

// The UTF-8 rows break the encoding in different ways: 0xFF and 0xFE are no UTF-8 bytes at all,
// "\xc3" and "\xe2\x82" stop before their last byte, and "\xc0\xaf" is an overlong form. The
// control characters in the other rows are single valid bytes that XML 1.0 excludes.
const BadInput kCases[] = {
    {"device identifier not UTF-8", "d1.xml",
     [](const std::string& p) { return DIR_createDevice(p, "T", "D\xff", "N", ""); }, kNotUtf8},
    {"device type cut inside a character", "d1.xml",
     [](const std::string& p) { return DIR_createDevice(p, "T\xc3", "D2", "N", ""); }, kNotUtf8},
    {"device status not UTF-8", "d1.xml",
     [](const std::string& p) { return DIR_createDevice(p, "T", "D2", "N", "\xe2\x82"); },
     kNotUtf8},
    {"device name with a control character", "d1.xml",
     [](const std::string& p) { return DIR_createDevice(p, "T", "D2", "N\x01", ""); },
     E_INVALIDARG},
    {"device status action with a control character", "d1.xml",
     [](const std::string& p) { return DIR_createDeviceWithStatus(p, "T", "\x02", "D2", "N", ""); },
     E_INVALIDARG},
    {"service identifier not UTF-8", "d1.xml",
     [](const std::string& p) { return DIR_createService(p, "D1", "\xff", "A", ""); }, kNotUtf8},
    {"service status with a vertical tab", "d1.xml",
     [](const std::string& p) { return DIR_createService(p, "D1", "S1", "A", "\x0b"); },
     E_INVALIDARG},
    {"status action not UTF-8", "d1.xml",
     [](const std::string& p) { return DIR_createStatus2(p.c_str(), "D1", "\xc0\xaf"); }, kNotUtf8},
    {"settings action with a control character", "d1.xml",
     [](const std::string& p) { return DIR_createSettings(p, "D1", "G1", "\x1f"); }, E_INVALIDARG},
    {"settings identifier not UTF-8", "d1.xml",
     [](const std::string& p) { return DIR_createSettingsWithSubmenu2(p.c_str(), "D1", "\xfe"); },
     kNotUtf8},
    {"submenu action with a control character", "settings_lookup.xml",
     [](const std::string& p) {
         return DIR_createSubmenu2(p.c_str(), "note-first", "G1", "G3", "\x01");
     },
     E_INVALIDARG},
};

class BadInputTest : public DirectoryTest {};

TEST_F(BadInputTest, RaisesAndLeavesTheFileAsItWas) {
    for (const BadInput& c : kCases) {
        SCOPED_TRACE(c.label);
        // Copied anew for each row, so a row that did change the file cannot disturb the next.
        // UseFixture also checks that the fixture differs from its rewritten form, which is why
        // equal bytes below prove that nothing was written.
        const std::string before = UseFixture(c.fixture);
        EXPECT_EQ(raised([&] { c.call(path()); }), hex(c.raised));
        EXPECT_EQ(Bytes(), before);
    }
}

// Identifiers that are only compared never enter the document.
TEST_F(BadInputTest, AnIdentifierThatIsOnlyLookedUpIsNotFound) {
    const std::string before = UseFixture("d1.xml");
    // The same kind of text raises an error in the table above; here it is only compared with the
    // identifiers in the file, so it simply matches none.
    EXPECT_EQ(DIR_createService(path(), "D\xff", "S1", "A1", ""), DIR_RESULT_NO_SUCH_DEVICE);
    EXPECT_EQ(DIR_removeDevice(path(), "\x01"), DIR_RESULT_NO_SUCH_DEVICE);
    // Finding no device still writes the document back, so the file holds the library's own form
    // and not the fixture's bytes.
    EXPECT_EQ(Bytes(), Serialised(before));
}

}  // namespace
}  // namespace zevxmlul::test
