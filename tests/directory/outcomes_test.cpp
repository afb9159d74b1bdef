// Outcomes that every editing function shares, one row per function: a file
// that does not load, an unknown device, a device without children, and a
// file that cannot be written.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

// Stands for an outcome that a row does not test. The loops below compare with it and pass over
// the row, so a result that is to be checked has to differ from 0.
constexpr int kNotApplicable = 0;
using EditCall = int (*)(const std::string& path, const char* deviceId);

// One editing function with the result expected for each outcome. The rows that create a device
// ignore the identifier passed to them, so they have no unknown or childless device to report.
struct Edit {
    const char* name;
    int notLoaded;      // missing or malformed file: nothing written
    int unknownDevice;  // written back unchanged
    int childless;      // device found without child elements: written back unchanged
    // A plain function pointer is enough because the lambdas capture nothing: every argument
    // besides the path and the identifier is fixed in the row.
    EditCall call;
};

// clang-format off
const Edit kEdits[] = {
    {"createDevice", DIR_RESULT_FILE_NOT_LOADED, kNotApplicable, kNotApplicable,
     [](const std::string& p, const char*) { return DIR_createDevice(p, "T", "D2", "N2", ""); }},
    {"createDevice, status form", DIR_RESULT_FILE_NOT_LOADED, kNotApplicable, kNotApplicable,
     [](const std::string& p, const char*) { return DIR_createDevice(p, "T", "D2", "N2", "on"); }},
    {"createDeviceWithStatus", DIR_RESULT_DEVICE_NOT_WRITTEN, kNotApplicable, kNotApplicable,
     [](const std::string& p, const char*) {
         // The last argument decides the result for a file that does not load: empty as here gives
         // DIR_RESULT_DEVICE_NOT_WRITTEN, while "on" in the next row gives
         // DIR_RESULT_NO_CONTAINER.
         return DIR_createDeviceWithStatus(p, "T", "A", "D2", "N2", ""); }},
    {"createDeviceWithStatus, status form", DIR_RESULT_NO_CONTAINER, kNotApplicable, kNotApplicable,
     [](const std::string& p, const char*) {
         return DIR_createDeviceWithStatus(p, "T", "A", "D2", "N2", "on"); }},
    {"removeDevice", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, kNotApplicable,
     [](const std::string& p, const char* id) { return DIR_removeDevice(p, id); }},
    {"createService", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_CONTAINER,
     [](const std::string& p, const char* id) { return DIR_createService(p, id, "S1", "A1", ""); }},
    {"removeService", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_SERVICE,
     [](const std::string& p, const char* id) { return DIR_removeService(p, id, "S1"); }},
    {"createStatus2", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_SUCCESS,
     [](const std::string& p, const char* id) { return DIR_createStatus2(p.c_str(), id, "A1"); }},
    {"createSettings", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_SUCCESS,
     [](const std::string& p, const char* id) { return DIR_createSettings(p, id, "G1", "A1"); }},
    {"createSettingsWithSubmenu2", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_SUCCESS,
     [](const std::string& p, const char* id) {
         return DIR_createSettingsWithSubmenu2(p.c_str(), id, "G1"); }},
    {"createSubmenu2", DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE, DIR_RESULT_NO_SUCH_DEVICE,
     [](const std::string& p, const char* id) {
         // A device without children has no entry G1 to serve as parent, and that is reported with
         // the same code as an unknown device.
         return DIR_createSubmenu2(p.c_str(), id, "G1", "G2", "A2"); }},
};
// clang-format on

class OutcomesTest : public DirectoryTest {};

TEST_F(OutcomesTest, AFileThatDoesNotLoadIsNeverWritten) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        // The row before has left its malformed file at this path, so it has to go before the
        // missing file can be tested.
        std::remove(path().c_str());
        EXPECT_EQ(edit.call(path(), "D1"), edit.notLoaded);
        EXPECT_FALSE(fileExists(path())) << "no file is created";

        const std::string before = UseFixture("malformed.xml");
        EXPECT_EQ(edit.call(path(), "D1"), edit.notLoaded);
        // The raw bytes are compared, not their serialised form, so even a rewrite with the same
        // content would fail here.
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(OutcomesTest, AnUnknownDeviceIsWrittenBackUnchanged) {
    for (const Edit& edit : kEdits) {
        // Rows that take no identifier, or fix their own, are skipped.
        if (edit.unknownDevice == kNotApplicable) continue;
        SCOPED_TRACE(edit.name);
        const std::string before = UseFixture("d1.xml");
        EXPECT_EQ(edit.call(path(), "D9"), edit.unknownDevice);
        // The file is saved even though nothing was found, so its layout may differ from the
        // fixture; the comparison is with the fixture as the library serialises it.
        EXPECT_EQ(Bytes(), Serialised(before));
    }
}

// The device without children is found by the empty identifier, as it has
// no DEVICEID.
TEST_F(OutcomesTest, ADeviceWithoutChildrenIsWrittenBackUnchanged) {
    for (const Edit& edit : kEdits) {
        if (edit.childless == kNotApplicable) continue;
        SCOPED_TRACE(edit.name);
        const std::string before = UseFixture("childless_device.xml");
        EXPECT_EQ(edit.call(path(), ""), edit.childless);
        EXPECT_EQ(Bytes(), Serialised(before));
    }
}

TEST_F(OutcomesTest, AReadOnlyFileRaisesAccessDeniedAndKeepsItsBytes) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        // D9 is not in the fixture. It must raise as well, because an edit that finds no device
        // still writes the file back.
        for (const char* deviceId : {"D1", "D9"}) {
            const std::string before = UseFixture("d1.xml");
            ASSERT_EQ(chmod(path().c_str(), 0444), 0);
            EXPECT_EQ(raised([&] { edit.call(path(), deviceId); }), hex(E_ACCESSDENIED))
                << "device " << deviceId;
            EXPECT_EQ(Bytes(), before);
            // Write permission is given back so that the next round can lay down its fixture at
            // the same path.
            ASSERT_EQ(chmod(path().c_str(), 0644), 0);
        }
    }

    // This function has no row in kEdits, as it replaces a file whether or not that file loads,
    // but a read-only file must stop it too.
    const std::string before = UseFixture("d1.xml");
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    EXPECT_EQ(raised([&] { DIR_createVersionAndDevices(path(), ""); }), hex(E_ACCESSDENIED));
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace zevxmlul::test
