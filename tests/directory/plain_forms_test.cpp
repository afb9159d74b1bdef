// Each form ending in 2 against its string form: the same result and the same
// file for every outcome, and a null pointer read as the empty string.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "directory/internal_string_forms.h"
#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

// Names a pair of functions. Both switches below map a value to one half of the pair, so a new
// value needs a case in each of them and rows in kCases.
enum class Form {
    VersionAndDevices,
    Device,
    DeviceWithStatus,
    Service,
    Status,
    Settings,
    SettingsWithSubmenu,
    Submenu
};

using Args = std::vector<const char*>;  // the arguments after the path

// Calls the form with plain pointers and passes nulls through untouched. The arguments are taken
// by index without a check, so a row must hold as many as its form reads: DeviceWithStatus reads
// a[0] to a[4] and needs five.
int CallPlain(Form form, const char* p, const Args& a) {
    switch (form) {
    case Form::VersionAndDevices: return DIR_createVersionAndDevices2(p, a[0]);
    case Form::Device: return DIR_createDevice2(p, a[0], a[1], a[2], a[3]);
    case Form::DeviceWithStatus:
        return DIR_createDeviceWithStatus2(p, a[0], a[1], a[2], a[3], a[4]);
    case Form::Service: return DIR_createService2(p, a[0], a[1], a[2], a[3]);
    case Form::Status: return DIR_createStatus2(p, a[0], a[1]);
    case Form::Settings: return DIR_createSettings2(p, a[0], a[1], a[2]);
    case Form::SettingsWithSubmenu: return DIR_createSettingsWithSubmenu2(p, a[0], a[1]);
    case Form::Submenu: return DIR_createSubmenu2(p, a[0], a[1], a[2], a[3]);
    }
    // Each enumerator returns from its own case, so this is not reached for them; it gives the
    // function a value on the remaining path.
    return 0;
}

// Does for the string form what the plain form is expected to do by itself: null becomes the empty
// string. A row with nulls therefore compares a null on one side with "" on the other.
CString S(const char* text) { return text ? text : ""; }

// The counterpart of CallPlain, with the same argument order. Status, SettingsWithSubmenu and
// Submenu are reached through the directory namespace of the internal header, the other five
// through the public DIR_ functions.
int CallString(Form form, const CString& p, const Args& a) {
    switch (form) {
    case Form::VersionAndDevices: return DIR_createVersionAndDevices(p, S(a[0]));
    case Form::Device: return DIR_createDevice(p, S(a[0]), S(a[1]), S(a[2]), S(a[3]));
    case Form::DeviceWithStatus:
        return DIR_createDeviceWithStatus(p, S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]));
    case Form::Service: return DIR_createService(p, S(a[0]), S(a[1]), S(a[2]), S(a[3]));
    case Form::Status: return directory::CreateStatus(p, S(a[0]), S(a[1]));
    case Form::Settings: return DIR_createSettings(p, S(a[0]), S(a[1]), S(a[2]));
    case Form::SettingsWithSubmenu:
        return directory::CreateSettingsWithSubmenu(p, S(a[0]), S(a[1]));
    case Form::Submenu: return directory::CreateSubmenu(p, S(a[0]), S(a[1]), S(a[2]), S(a[3]));
    }
    return 0;
}

// One call made through both forms from the same starting file. The label appears in the failure
// message.
struct FormCase {
    const char* label;
    Form form;
    const char* fixture;  // nullptr: no file
    // In the order of the form's own parameters, without the path; a null entry tests the reading
    // of null as empty.
    Args args;
    // Expected from both forms: the string form is compared with it directly, the plain form
    // through the string form's result.
    int result;
};

const char* const null = nullptr;

// clang-format off
const FormCase kCases[] = {
    {"version: replaces any file", Form::VersionAndDevices, "malformed.xml", {"x"}, DIR_RESULT_SUCCESS},
    {"version: null reserved", Form::VersionAndDevices, "d1.xml", {null}, DIR_RESULT_SUCCESS},
    {"device: added", Form::Device, "d1.xml", {"T", "D2", "N2", ""}, DIR_RESULT_SUCCESS},
    {"device: status form", Form::Device, "d1.xml", {"T", "D2", "N2", "on"}, DIR_RESULT_SUCCESS},
    {"device: root not DEVICES", Form::Device, "version_root.xml", {"T", "D2", "N2", ""}, DIR_RESULT_NO_CONTAINER},
    {"device: file missing", Form::Device, nullptr, {"T", "D2", "N2", ""}, DIR_RESULT_FILE_NOT_LOADED},
    {"device: nulls", Form::Device, "d1.xml", {null, null, null, null}, DIR_RESULT_SUCCESS},
    {"with status: added", Form::DeviceWithStatus, "d1.xml", {"T", "A", "D2", "N2", ""}, DIR_RESULT_SUCCESS},
    {"with status: status form", Form::DeviceWithStatus, "versioned_devices.xml",
     {"T", "A", "D2", "N2", "on"}, DIR_RESULT_SUCCESS},
    {"with status: no container", Form::DeviceWithStatus, "version_info_first.xml",
     {"T", "A", "D2", "N2", "on"}, DIR_RESULT_NO_CONTAINER},
    {"with status: root not DEVICES", Form::DeviceWithStatus, "version_root.xml",
     {"T", "A", "D2", "N2", ""}, DIR_RESULT_DEVICE_NOT_WRITTEN},
    {"with status: nulls", Form::DeviceWithStatus, "d1.xml", {null, null, null, null, null}, DIR_RESULT_SUCCESS},
    {"service: added", Form::Service, "d1.xml", {"D1", "S1", "A1", "up"}, DIR_RESULT_SUCCESS},
    {"service: device without children", Form::Service, "childless_device.xml",
     {"", "S1", "A1", ""}, DIR_RESULT_NO_CONTAINER},
    {"service: unknown device", Form::Service, "d1.xml", {"D9", "S1", "A1", ""}, DIR_RESULT_NO_SUCH_DEVICE},
    {"service: nulls", Form::Service, "empty_ids.xml", {null, null, null, null}, DIR_RESULT_SUCCESS},
    {"status: added", Form::Status, "d1.xml", {"D1", "A1"}, DIR_RESULT_SUCCESS},
    {"status: unknown device", Form::Status, "d1.xml", {"D9", "A1"}, DIR_RESULT_NO_SUCH_DEVICE},
    {"status: file missing", Form::Status, nullptr, {"D1", "A1"}, DIR_RESULT_NO_SUCH_DEVICE},
    {"status: nulls", Form::Status, "empty_ids.xml", {null, null}, DIR_RESULT_SUCCESS},
    {"settings: added", Form::Settings, "d1.xml", {"D1", "G1", "A1"}, DIR_RESULT_SUCCESS},
    {"settings: unknown device", Form::Settings, "d1.xml", {"D9", "G1", "A1"}, DIR_RESULT_NO_SUCH_DEVICE},
    {"settings: nulls", Form::Settings, "empty_ids.xml", {null, null, null}, DIR_RESULT_SUCCESS},
    {"with submenu: added", Form::SettingsWithSubmenu, "d1.xml", {"D1", "G1"}, DIR_RESULT_SUCCESS},
    {"with submenu: unknown device", Form::SettingsWithSubmenu, "d1.xml", {"D9", "G1"}, DIR_RESULT_NO_SUCH_DEVICE},
    {"with submenu: nulls", Form::SettingsWithSubmenu, "empty_ids.xml", {null, null}, DIR_RESULT_SUCCESS},
    {"submenu: added", Form::Submenu, "settings_lookup.xml", {"note-first", "G1", "G3", "a3"}, DIR_RESULT_SUCCESS},
    {"submenu: parent without SUBMENU", Form::Submenu, "settings_lookup.xml",
     {"later-without-id", "G1", "G3", "a3"}, DIR_RESULT_SUCCESS},
    {"submenu: parent not found", Form::Submenu, "settings_lookup.xml",
     {"note-first", "G2", "G3", "a3"}, DIR_RESULT_NO_SUCH_DEVICE},
    {"submenu: nulls", Form::Submenu, "empty_ids.xml", {null, null, null, null}, DIR_RESULT_SUCCESS},
};
// clang-format on

class PlainFormsTest : public DirectoryTest {
protected:
    // The file after a call: its bytes, or "missing".
    std::string Result() const { return fileExists(path()) ? Bytes() : "missing"; }
    // Brings the path to a known state before a call. The old file is removed first, so a null
    // fixture leaves no file at all instead of the one written by the call before.
    void Prepare(const char* fixture) {
        std::remove(path().c_str());
        if (fixture) UseFixture(fixture);
    }
};

// Each row runs twice from the same start, first through the string form and then through the
// plain one. Results and files are then compared, including the case where neither call leaves a
// file.
TEST_F(PlainFormsTest, ReturnWhatTheStringFormReturnsAndWriteTheSameFile) {
    for (const FormCase& c : kCases) {
        SCOPED_TRACE(c.label);
        Prepare(c.fixture);
        const int stringResult = CallString(c.form, path(), c.args);
        // Taken before the second Prepare, which removes or replaces the file this call has left.
        const std::string stringFile = Result();

        // The starting file is laid down again because the first call may have changed it; without
        // this the plain form would add its device or entry to a file that already holds one.
        Prepare(c.fixture);
        EXPECT_EQ(CallPlain(c.form, path().c_str(), c.args), stringResult);
        EXPECT_EQ(Result(), stringFile);
        // The two forms could agree on a wrong result, so the shared result is also held against
        // the table.
        EXPECT_EQ(stringResult, c.result);
    }
}

// Three functions stand for the rest. A null path must neither crash nor be treated differently
// from "", whether the function answers with a result code or raises an error.
TEST_F(PlainFormsTest, ANullPathIsTheEmptyPath) {
    // In the order the Service form reads them: device, service, action and status, the same
    // values as in the plain call below.
    const Args strings = {"D1", "S1", "A1", ""};
    EXPECT_EQ(DIR_createDevice2(nullptr, "T", "D1", "N1", ""), DIR_RESULT_FILE_NOT_LOADED);
    EXPECT_EQ(DIR_createService2(nullptr, "D1", "S1", "A1", ""),
              CallString(Form::Service, "", strings));
    // This function needs no existing file, so it does not end with a "not loaded" result as the
    // device form does. The two calls are compared by what they raise, without fixing which error
    // that is.
    EXPECT_EQ(raised([] { DIR_createVersionAndDevices2(nullptr, nullptr); }),
              raised([] { DIR_createVersionAndDevices("", ""); }));
}

}  // namespace
}  // namespace zevxmlul::test
