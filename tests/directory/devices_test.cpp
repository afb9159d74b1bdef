/*
 * Adds, finds and removes devices in a real directory file and compares what is read back
 * afterwards. Each test begins with a file holding an empty DEVICES root, and those that need
 * another document overwrite it with a fixture. Tree() shows the structure but leaves out empty
 * attributes and texts, so Bytes() is searched where their presence matters. The last two tests
 * skip the file-level calls and run the lookup directly on a cursor, because the positions it
 * leaves behind are part of its result.
 */
#include <gtest/gtest.h>

#include "directory/device_lookup.h"
#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

class DevicesTest : public DirectoryTest {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a file
        // that was not created.
        ASSERT_EQ(DIR_createVersionAndDevices(path(), ""), DIR_RESULT_SUCCESS);
    }
};

// One device without a status, as Tree() writes it; the tests build longer expected trees from it.
const char kD1[] = "DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1])";

TEST_F(DevicesTest, PlainFormAppendsADeviceToTheRoot) {
    EXPECT_EQ(DIR_createDevice(path(), "T", "D1", "N1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), std::string("DEVICES(") + kD1 + ")");
    // An empty status leaves the attribute out altogether. Tree() would hide an empty one too, so
    // only the bytes can tell.
    EXPECT_EQ(Bytes().find("deviceStatus"), std::string::npos);

    // No check for an existing identifier: the same device again.
    EXPECT_EQ(DIR_createDevice(path(), "T", "D1", "N1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), std::string("DEVICES(") + kD1 + "," + kD1 + ")");
}

TEST_F(DevicesTest, EmptyStringsGiveEmptyElementsAndAnEmptyType) {
    EXPECT_EQ(DIR_createDevice(path(), "", "", "", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), "DEVICES(DEVICE(DEVICEID,NAME))");
    // Unlike the status, an empty type is still written as an attribute.
    EXPECT_NE(Bytes().find("deviceType=\"\""), std::string::npos) << Bytes();
    EXPECT_NE(Bytes().find("<DEVICEID/>"), std::string::npos) << Bytes();

    // The lookup finds the device by the empty identifier.
    EXPECT_EQ(DIR_removeDevice(path(), ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), "DEVICES");
}

TEST_F(DevicesTest, WithStatusAddsAStatusHoldingTheActionAfterName) {
    // The action comes third, before the identifier and the name.
    EXPECT_EQ(DIR_createDeviceWithStatus(path(), "T", "A", "D1", "N1", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(), "DEVICES(DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],STATUS(ACTION[A])))");
    EXPECT_EQ(Bytes().find("deviceStatus"), std::string::npos);

    EXPECT_EQ(DIR_createDeviceWithStatus(path(), "", "", "", "", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(),
              "DEVICES(DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],STATUS(ACTION[A])),"
              "DEVICE(DEVICEID,NAME,STATUS(ACTION)))");
}

// The status form puts the device into the root DEVICES, after the devices
// already there, never inside one of them.
TEST_F(DevicesTest, StatusFormAppendsToTheRootDevices) {
    EXPECT_EQ(DIR_createDevice(path(), "T2", "D2", "N2", "on"), DIR_RESULT_SUCCESS)
        << "also with no device yet";
    EXPECT_EQ(DIR_createDeviceWithStatus(path(), "T3", "A3", "D3", "N3", "off"),
              DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createDevice(path(), "T4", "D4", "N4", "on"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(),
              "DEVICES(DEVICE{deviceType=T2,deviceStatus=on}(DEVICEID[D2],NAME[N2]),"
              "DEVICE{deviceType=T3,deviceStatus=off}(DEVICEID[D3],NAME[N3],STATUS(ACTION[A3])),"
              "DEVICE{deviceType=T4,deviceStatus=on}(DEVICEID[D4],NAME[N4]))");
    // The lookup sees them.
    EXPECT_EQ(DIR_removeDevice(path(), "D3"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_removeDevice(path(), "D4"), DIR_RESULT_SUCCESS);
}

TEST_F(DevicesTest, StatusFormUsesTheDevicesInsideAVersionedDocument) {
    UseFixture("versioned_devices.xml");
    // The status argument decides where a device may go: with "on" the DEVICES below VERSION is
    // accepted, while the same document is refused for an empty status, as
    // NoContainerLeavesTheDocumentAsItWas shows.
    EXPECT_EQ(DIR_createDevice(path(), "T2", "D2", "N2", "on"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createDeviceWithStatus(path(), "T3", "A3", "D3", "N3", "on"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(
        Tree(),
        std::string("VERSION{NUMBER=2}(DEVICES(") + kD1 +
            ",DEVICE{deviceType=T2,deviceStatus=on}(DEVICEID[D2],NAME[N2]),"
            "DEVICE{deviceType=T3,deviceStatus=on}(DEVICEID[D3],NAME[N3],STATUS(ACTION[A3]))))");
}

// A document and a status that together leave no place for a device, with the results expected
// from DIR_createDevice and from DIR_createDeviceWithStatus.
struct RefusedCase {
    const char* fixture;
    const char* status;
    int device;
    int withStatus;
};

// Written back unchanged: the plain form needs a root DEVICES, the status
// form a DEVICES as the root or as the root's first child element.
TEST_F(DevicesTest, NoContainerLeavesTheDocumentAsItWas) {
    // The two calls differ only for an empty status, where the second reports DEVICE_NOT_WRITTEN;
    // with a status both report NO_CONTAINER.
    const RefusedCase cases[] = {
        {"version_root.xml", "", DIR_RESULT_NO_CONTAINER, DIR_RESULT_DEVICE_NOT_WRITTEN},
        {"versioned_devices.xml", "", DIR_RESULT_NO_CONTAINER, DIR_RESULT_DEVICE_NOT_WRITTEN},
        {"version_root.xml", "on", DIR_RESULT_NO_CONTAINER, DIR_RESULT_NO_CONTAINER},
        {"version_info_first.xml", "on", DIR_RESULT_NO_CONTAINER, DIR_RESULT_NO_CONTAINER},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " status '" + c.status + "'");
        const std::string before = UseFixture(c.fixture);
        EXPECT_EQ(DIR_createDevice(path(), "T", "D2", "N2", c.status), c.device);
        // The refused call still writes, so the expected bytes are the serialised form of the
        // fixture.
        EXPECT_EQ(Bytes(), Serialised(before));

        // The call above has rewritten the file, so the fixture is copied again to give the second
        // call the same start.
        UseFixture(c.fixture);
        EXPECT_EQ(DIR_createDeviceWithStatus(path(), "T", "A", "D2", "N2", c.status), c.withStatus);
        EXPECT_EQ(Bytes(), Serialised(before));
    }
}

TEST_F(DevicesTest, RemoveTakesTheFirstDeviceWithTheIdentifierAndAllInside) {
    // The two devices called D1 differ in their names, so the tree shows which one went. The first
    // also has a nested STATUS, which has to disappear with it.
    ASSERT_EQ(DIR_createDeviceWithStatus(path(), "T", "A", "D1", "first", ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(path(), "T", "D2", "N2", ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(path(), "T", "D1", "second", ""), DIR_RESULT_SUCCESS);

    EXPECT_EQ(DIR_removeDevice(path(), "D1"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Tree(),
              "DEVICES(DEVICE{deviceType=T}(DEVICEID[D2],NAME[N2]),"
              "DEVICE{deviceType=T}(DEVICEID[D1],NAME[second]))");
    EXPECT_EQ(DIR_removeDevice(path(), "D1"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_removeDevice(path(), "D1"), DIR_RESULT_NO_SUCH_DEVICE);
    EXPECT_EQ(Tree(), "DEVICES(DEVICE{deviceType=T}(DEVICEID[D2],NAME[N2]))");
}

TEST_F(DevicesTest, RemoveFromAnEmptyRootIsMinusThree) {
    const std::string before = UseFixture("empty_devices.xml");
    // An empty identifier matches a device whose identifier is empty or missing, but here there is
    // no device to match.
    EXPECT_EQ(DIR_removeDevice(path(), ""), DIR_RESULT_NO_SUCH_DEVICE);
    EXPECT_EQ(Bytes(), Serialised(before));
}

struct LookupCase {
    const char* id;
    const char* foundType;  // deviceType of the device found; nullptr: not found
    const char* child;      // name at the child position; nullptr: none
};

TEST_F(DevicesTest, LookupComparesTheFirstDeviceIdExactlyInDocumentOrder) {
    // The near misses show that case counts, that a trailing blank is not trimmed and that a
    // device's name is not taken for its identifier. The empty identifier finds the device that
    // has no DEVICEID.
    const LookupCase cases[] = {
        {"", "without-id", nullptr}, {"D1", "first-d1", "DEVICEID"}, {"D2", "d2", "DEVICEID"},
        {"d1", nullptr, nullptr},    {"D1 ", nullptr, nullptr},      {"N1", nullptr, nullptr},
        {"D9", nullptr, nullptr},  // only devices directly inside the root count
    };
    UseFixture("lookup.xml");
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string("id '") + c.id + "'");
        CXmlCursor cursor;
        // Each row loads its own cursor, so the positions left by one search cannot influence the
        // next.
        ASSERT_TRUE(cursor.ReadFromFile(path().c_str()));
        const bool found = directory::FindDeviceById(cursor, c.id);
        if (!c.foundType) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        // A hit leaves the main position on the DEVICE and the child position on the DEVICEID that
        // matched, so a caller can go on from there.
        EXPECT_EQ(cursor.ElementName(), "DEVICE");
        EXPECT_EQ(cursor.ElementAttribute("deviceType"), c.foundType);
        if (c.child) {
            EXPECT_EQ(cursor.ChildElementName(), c.child);
        } else {
            // This device matched without a DEVICEID, so there is no child position and asking for
            // its name raises an error.
            EXPECT_EQ(raised([&] { cursor.ChildElementName(); }), hex(E_POINTER));
        }
    }
}

TEST_F(DevicesTest, LookupNeedsARootDevices) {
    // versioned_devices.xml does contain a device D1, but below a VERSION root, so the lookup has
    // to miss it.
    for (const char* fixture : {"version_root.xml", "versioned_devices.xml", "empty_devices.xml"}) {
        SCOPED_TRACE(fixture);
        UseFixture(fixture);
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.ReadFromFile(path().c_str()));
        EXPECT_FALSE(directory::FindDeviceById(cursor, "D1"));
    }
}

}  // namespace
}  // namespace zevxmlul::test
