/*
 * Checks where the directory calls put new lists and status elements among the children of a
 * device. The tests prepare a device D1, run calls on it in a given order, often through Run(),
 * and compare the resulting order of children. Each call reads and rewrites the file, so its
 * result depends on what the earlier calls left there.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

class LayoutTest : public DirectoryTest {
protected:
    // Runs blank-separated calls on device D1: service, settings, submenu
    // (a settings entry with a submenu), status.
    void Run(const std::string& calls) {
        std::istringstream in(calls);
        for (std::string call; in >> call;) {
            SCOPED_TRACE(call);
            const char* file = path().c_str();
            if (call == "service") {
                EXPECT_EQ(DIR_createService(path(), "D1", "S1", "A1", ""), DIR_RESULT_SUCCESS);
            } else if (call == "settings") {
                EXPECT_EQ(DIR_createSettings(path(), "D1", "G1", "A1"), DIR_RESULT_SUCCESS);
            } else if (call == "submenu") {
                EXPECT_EQ(DIR_createSettingsWithSubmenu2(file, "D1", "G1"), DIR_RESULT_SUCCESS);
            } else if (call == "status") {
                EXPECT_EQ(DIR_createStatus2(file, "D1", "A1"), DIR_RESULT_SUCCESS);
            } else {
                // Makes a misspelt call in a table fail the test instead of being passed over.
                ADD_FAILURE() << "unknown call " << call;
            }
        }
    }
};

TEST_F(LayoutTest, TheWorkedExampleComesOutNodeForNode) {
    ASSERT_EQ(DIR_createVersionAndDevices(path(), ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(path(), "T", "D1", "N1", ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createService(path(), "D1", "S1", "A1", ""), DIR_RESULT_SUCCESS);
    // Has to come before the next call, which puts G2 into the SUBMENU of the entry G1 made here.
    // The settings list ends up before the service list although it was made later, because each
    // new list goes directly after NAME.
    ASSERT_EQ(DIR_createSettingsWithSubmenu2(path().c_str(), "D1", "G1"), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createSubmenu2(path().c_str(), "D1", "G1", "G2", "A2"), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createStatus2(path().c_str(), "D1", "A3"), DIR_RESULT_SUCCESS);

    EXPECT_EQ(Tree(),
              "DEVICES("
              "DEVICE{deviceType=T}("
              "DEVICEID[D1],"
              "NAME[N1],"
              "SETTINGSLIST(SETTINGS(SETTINGSID[G1],SUBMENU(SETTINGS(SETTINGSID[G2],ACTION[A2])))),"
              "SERVICELIST(SERVICE(SERVICEID[S1],ACTION[A1])),"
              "STATUS(ACTION[A3])))");
}

struct OrderCase {
    const char* calls;
    const char* children;
};

// Lists go in directly after NAME, a device STATUS after SERVICELIST when
// there is one: the order of a device's children follows the order of calls.
TEST_F(LayoutTest, ListsAndStatusArePlacedByTheOrderOfCalls) {
    // Traced for "settings status service": the first call gives NAME SETTINGSLIST; STATUS finds
    // no SERVICELIST and goes after NAME; SERVICELIST then goes after NAME as well, which gives
    // NAME SERVICELIST STATUS SETTINGSLIST. The last row repeats calls and shows that an existing
    // list or STATUS is used again and not doubled.
    const OrderCase cases[] = {
        {"service settings status", "DEVICEID NAME SETTINGSLIST SERVICELIST STATUS"},
        {"settings service status", "DEVICEID NAME SERVICELIST STATUS SETTINGSLIST"},
        {"status service settings", "DEVICEID NAME SETTINGSLIST SERVICELIST STATUS"},
        {"service status settings", "DEVICEID NAME SETTINGSLIST SERVICELIST STATUS"},
        {"settings status service", "DEVICEID NAME SERVICELIST STATUS SETTINGSLIST"},
        {"status settings service", "DEVICEID NAME SERVICELIST SETTINGSLIST STATUS"},
        {"submenu service settings status status service",
         "DEVICEID NAME SERVICELIST STATUS SETTINGSLIST"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.calls);
        // Each row starts from the same device, since the calls of the previous row have changed
        // the file.
        UseFixture("d1.xml");
        Run(c.calls);
        EXPECT_EQ(DeviceChildren(path()), c.children);
    }
}

TEST_F(LayoutTest, ServiceListGoesBetweenNameAndADeviceStatus) {
    ASSERT_EQ(DIR_createVersionAndDevices(path(), ""), DIR_RESULT_SUCCESS);
    // Here the STATUS was made together with the device, before any list, so the new list has to
    // be placed in front of it.
    ASSERT_EQ(DIR_createDeviceWithStatus(path(), "T", "A0", "D1", "N1", ""), DIR_RESULT_SUCCESS);
    Run("service");
    EXPECT_EQ(DeviceChildren(path()), "DEVICEID NAME SERVICELIST STATUS");
}

// A device written by hand, so that NAME can be absent or stand in an unusual place, which the
// creating calls would not produce.
struct AnchorCase {
    const char* device;  // the children of device D1 before the calls
    const char* calls;
    const char* children;
};

// Anchors are searched only after DEVICEID, the first found wins, and without
// any the new element goes directly after DEVICEID.
TEST_F(LayoutTest, AnchorsAreSoughtAmongTheElementsAfterTheIdentifier) {
    // In the row that starts with NAME, that element stands before DEVICEID and is not seen, so
    // the list goes directly after DEVICEID. In "service status", SERVICELIST goes there first and
    // then serves as the anchor for STATUS. In the last row SERVICELIST comes before NAME, so
    // STATUS follows SERVICELIST.
    const AnchorCase cases[] = {
        {"<DEVICEID>D1</DEVICEID><OTHER/>", "service", "DEVICEID SERVICELIST OTHER"},
        {"<DEVICEID>D1</DEVICEID><OTHER/>", "settings", "DEVICEID SETTINGSLIST OTHER"},
        {"<DEVICEID>D1</DEVICEID><OTHER/>", "status", "DEVICEID STATUS OTHER"},
        {"<DEVICEID>D1</DEVICEID><OTHER/>", "service status", "DEVICEID SERVICELIST STATUS OTHER"},
        {"<NAME/><DEVICEID>D1</DEVICEID><OTHER/>", "service", "NAME DEVICEID SERVICELIST OTHER"},
        {"<DEVICEID>D1</DEVICEID><SERVICELIST/><NAME/>", "status",
         "DEVICEID SERVICELIST STATUS NAME"},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.calls);
        writeFile(path(), std::string("<DEVICES><DEVICE>") + c.device + "</DEVICE></DEVICES>");
        Run(c.calls);
        EXPECT_EQ(DeviceChildren(path()), c.children);
    }
}

}  // namespace
}  // namespace zevxmlul::test
