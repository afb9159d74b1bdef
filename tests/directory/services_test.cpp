/*
 * Checks how services and status actions are added to a device and how services are removed again.
 * Each test starts from a file with the single device D1, edits it through the exported functions
 * and then reads the file back as a compact tree text or as a list of child names. The calls share
 * nothing but the file at path(), so the order of calls in a test decides the order of the
 * elements it expects. Tests that need several devices, or one without an identifier, replace the
 * starting file first.
 */
#include <gtest/gtest.h>

#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

class ServicesTest : public DirectoryTest {
protected:
    // Runs before each test, so no test sees the edits of another. A later UseFixture call in a
    // test replaces this file.
    void SetUp() override { UseFixture("d1.xml"); }

    // The tree of the one device of d1.xml, below the root.
    std::string Device() const {
        // Cuts the root's name and brackets from the tree text. "DEVICES(" has 8 characters and
        // "DEVICES()" has 9, so "DEVICES(X)" with its 10 characters yields the one character at
        // position 8, X. It holds only for a root without attributes.
        const std::string tree = Tree();
        return tree.substr(std::string("DEVICES(").size(),
                           tree.size() - std::string("DEVICES()").size());
    }
};

TEST_F(ServicesTest, ServicesGoIntoOneListAfterName) {
    EXPECT_EQ(DIR_createService(path(), "D1", "S1", "A1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Device(),
              "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],"
              "SERVICELIST(SERVICE(SERVICEID[S1],ACTION[A1])))");

    // The list made by the first call is reused. A status that is not empty adds a STATUS element
    // as the last child of the service.
    EXPECT_EQ(DIR_createService(path(), "D1", "S2", "A2", "up"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Device(),
              "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],"
              "SERVICELIST(SERVICE(SERVICEID[S1],ACTION[A1]),"
              "SERVICE(SERVICEID[S2],ACTION[A2],STATUS[up])))");
}

TEST_F(ServicesTest, EmptyStringsGiveEmptyElementsAndNoServiceStatus) {
    EXPECT_EQ(DIR_createService(path(), "D1", "", "", ""), DIR_RESULT_SUCCESS);
    // An element without text appears in the tree as its bare name, without square brackets.
    EXPECT_EQ(Device(),
              "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],SERVICELIST(SERVICE(SERVICEID,ACTION)))");

    // The empty identifier names that service.
    EXPECT_EQ(DIR_removeService(path(), "D1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Device(), "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],SERVICELIST)")
        << "an emptied list stays";
}

TEST_F(ServicesTest, RemoveTakesTheFirstServiceWithTheIdentifierEachCall) {
    ASSERT_EQ(DIR_createService(path(), "D1", "S1", "first", ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createService(path(), "D1", "S2", "other", ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createService(path(), "D1", "S1", "second", "up"), DIR_RESULT_SUCCESS);

    // S1 was added twice with S2 between, so what is left shows that the earlier one went and that
    // the others kept their order.
    EXPECT_EQ(DIR_removeService(path(), "D1", "S1"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(
        Device(),
        "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],SERVICELIST("
        "SERVICE(SERVICEID[S2],ACTION[other]),SERVICE(SERVICEID[S1],ACTION[second],STATUS[up])))");
    EXPECT_EQ(DIR_removeService(path(), "D1", "S1"), DIR_RESULT_SUCCESS);

    const std::string before = Bytes();
    EXPECT_EQ(DIR_removeService(path(), "D1", "S1"), DIR_RESULT_NO_SUCH_SERVICE);
    // Identifiers are compared with regard to case: S2 is in the list, but "s2" does not match it.
    EXPECT_EQ(DIR_removeService(path(), "D1", "s2"), DIR_RESULT_NO_SUCH_SERVICE);
    // Raw bytes can be compared because the library itself wrote this file last, so writing it
    // back gives the same layout.
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Device(),
              "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],SERVICELIST(SERVICE(SERVICEID[S2],ACTION["
              "other])))");
}

TEST_F(ServicesTest, RemoveFromADeviceWithoutServicesIsMinusFour) {
    const std::string before = Bytes();
    EXPECT_EQ(DIR_removeService(path(), "D1", "S1"), DIR_RESULT_NO_SUCH_SERVICE);
    // The fixture has not yet been through the library here, so it is serialised before the
    // comparison.
    EXPECT_EQ(Bytes(), Serialised(before));
}

TEST_F(ServicesTest, StatusActionsGoIntoOneStatusAfterName) {
    EXPECT_EQ(DIR_createStatus2(path().c_str(), "D1", "A1"), DIR_RESULT_SUCCESS);
    // An empty action is not skipped: it adds an ACTION element without text, in its place between
    // the other two.
    EXPECT_EQ(DIR_createStatus2(path().c_str(), "D1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createStatus2(path().c_str(), "D1", "A3"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Device(),
              "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],STATUS(ACTION[A1],ACTION,ACTION[A3]))");
}

TEST_F(ServicesTest, StatusActionsJoinTheStatusOfADeviceMadeWithOne) {
    ASSERT_EQ(DIR_createDeviceWithStatus(path(), "T", "A1", "D2", "N2", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createStatus2(path().c_str(), "D2", "A2"), DIR_RESULT_SUCCESS);
    // Devices are counted from 0, and the new device follows D1, so it is number 1.
    EXPECT_EQ(DeviceChildren(path(), 1), "DEVICEID NAME STATUS");
    EXPECT_NE(Tree().find("STATUS(ACTION[A1],ACTION[A2])"), std::string::npos) << Tree();
}

// A device found without a DEVICEID is entered at its first child element,
// and its lists are anchored there.
TEST_F(ServicesTest, ADeviceWithoutIdentifierIsFoundByTheEmptyOne) {
    UseFixture("lookup.xml");
    EXPECT_EQ(DIR_createService(path(), "", "S1", "A1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DeviceChildren(path(), 0), "NAME SERVICELIST");
    EXPECT_EQ(DIR_removeService(path(), "", "S1"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DeviceChildren(path(), 0), "NAME SERVICELIST");
}

TEST_F(ServicesTest, TheFirstOfTwoDevicesWithOneIdentifierGetsTheService) {
    UseFixture("lookup.xml");
    EXPECT_EQ(DIR_createService(path(), "D1", "S1", "A1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createStatus2(path().c_str(), "D1", "A2"), DIR_RESULT_SUCCESS);
    // The status was added after the service list and stands behind it. Device 3 carries the same
    // identifier and stays as it was.
    EXPECT_EQ(DeviceChildren(path(), 1), "DEVICEID NAME SERVICELIST STATUS");
    EXPECT_EQ(DeviceChildren(path(), 3), "DEVICEID NAME");
}

}  // namespace
}  // namespace zevxmlul::test
