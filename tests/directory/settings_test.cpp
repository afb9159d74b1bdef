/*
 * Checks how settings entries and submenu entries are added to a device, and how the lookup behind
 * them picks an entry. Most tests start from the single device D1, call the exported functions on
 * the file and compare the resulting tree or bytes. The lookup itself is tested on a cursor, whose
 * position after a match shows which entry was found and at which child it stands. That position
 * explains when a submenu call adds an entry and when it succeeds without adding one.
 */
#include <gtest/gtest.h>

#include "directory/device_lookup.h"
#include "directory_support.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

class SettingsTest : public DirectoryTest {
protected:
    void SetUp() override { UseFixture("d1.xml"); }

    // Adds an entry below the entry named by parent, for the device D1. The parent must already be
    // in the file, so tests create it first.
    int Submenu(const char* parent, const char* id, const char* action) {
        return DIR_createSubmenu2(path().c_str(), "D1", parent, id, action);
    }
};

// The service list is made first, yet the settings list is expected in front of it: it is placed
// directly after NAME and not at the end. The second entry then joins the same list.
TEST_F(SettingsTest, SettingsListGoesAfterNameBeforeAServiceList) {
    ASSERT_EQ(DIR_createService(path(), "D1", "S1", "A0", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createSettings(path(), "D1", "G1", "A1"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createSettings(path(), "D1", "G2", "A2"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(
        Tree(),
        "DEVICES(DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],"
        "SETTINGSLIST(SETTINGS(SETTINGSID[G1],ACTION[A1]),SETTINGS(SETTINGSID[G2],ACTION[A2])),"
        "SERVICELIST(SERVICE(SERVICEID[S1],ACTION[A0]))))");
}

TEST_F(SettingsTest, SubmenuEntriesGoIntoTheSubmenuInOrder) {
    // An entry made this way gets a SUBMENU where an ordinary entry has its ACTION, and the later
    // calls fill it.
    EXPECT_EQ(DIR_createSettingsWithSubmenu2(path().c_str(), "D1", "G1"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Submenu("G1", "G2", "A2"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Submenu("G1", "G3", "A3"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(
        Tree(),
        "DEVICES(DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],SETTINGSLIST(SETTINGS(SETTINGSID[G1],"
        "SUBMENU(SETTINGS(SETTINGSID[G2],ACTION[A2]),SETTINGS(SETTINGSID[G3],ACTION[A3]))))))");
}

TEST_F(SettingsTest, SubmenuUnderAnEntryWithAnActionAddsNothing) {
    ASSERT_EQ(DIR_createSettings(path(), "D1", "G1", "A1"), DIR_RESULT_SUCCESS);
    const std::string before = Bytes();
    // The parent is found but has no SUBMENU to take the entry. The result is still success, so a
    // caller cannot tell from it whether an entry was added.
    EXPECT_EQ(Submenu("G1", "G2", "A2"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SettingsTest, SubmenuEntriesAreNotLookedUpAsParents) {
    ASSERT_EQ(DIR_createSettingsWithSubmenu2(path().c_str(), "D1", "G1"), DIR_RESULT_SUCCESS);
    ASSERT_EQ(Submenu("G1", "G2", "A2"), DIR_RESULT_SUCCESS);
    const std::string before = Bytes();
    // G2 exists, but inside the submenu of G1. It gives the same result as G9, which exists
    // nowhere, and the code is the one also used for an unknown device.
    EXPECT_EQ(Submenu("G2", "G3", "A3"), DIR_RESULT_NO_SUCH_DEVICE);
    EXPECT_EQ(Submenu("G9", "G3", "A3"), DIR_RESULT_NO_SUCH_DEVICE);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SettingsTest, TheFirstOfTwoEntriesWithOneIdentifierIsTheParent) {
    ASSERT_EQ(DIR_createSettings(path(), "D1", "G1", "A1"), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createSettingsWithSubmenu2(path().c_str(), "D1", "G1"), DIR_RESULT_SUCCESS);
    const std::string before = Bytes();
    // The second G1 has a SUBMENU, but the search stops at the first, which has an action instead.
    // The call succeeds and the file keeps its bytes.
    EXPECT_EQ(Submenu("G1", "G2", "A2"), DIR_RESULT_SUCCESS);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SettingsTest, EmptyIdentifiersGiveEmptyElementsAndAreFound) {
    EXPECT_EQ(DIR_createSettingsWithSubmenu2(path().c_str(), "D1", ""), DIR_RESULT_SUCCESS);
    // The empty parent finds the entry made just before, and the new entry goes into its submenu
    // with an empty identifier and action of its own.
    EXPECT_EQ(Submenu("", "", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(DIR_createSettings(path(), "D1", "", ""), DIR_RESULT_SUCCESS);
    EXPECT_EQ(
        Tree(),
        "DEVICES(DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1],SETTINGSLIST("
        "SETTINGS(SETTINGSID,SUBMENU(SETTINGS(SETTINGSID,ACTION))),SETTINGS(SETTINGSID,ACTION))))");
}

// One lookup and the place where it must leave the cursor. The last two fields are read only when
// the result is Found.
struct SettingsLookupCase {
    const char* deviceId;
    const char* settingsId;
    directory::SettingsLookup result;
    // Text of nested elements runs together in document order: "G1a1" is the identifier G1
    // followed by the action a1, and "G1G2a2" also takes in the submenu entry.
    const char* entryText;  // all text of the entry found
    const char* child;      // name at the child position; nullptr: none
};

TEST_F(SettingsTest, LookupFindsTopLevelEntriesOfTheFirstList) {
    using directory::SettingsLookup;
    const SettingsLookupCase cases[] = {
        // The first entry without SETTINGSID counts as the empty identifier.
        {"first-without-id", "", SettingsLookup::Found, "a0", nullptr},
        {"first-without-id", "G1", SettingsLookup::Found, "G1", "SETTINGSID"},
        {"first-without-id", "g1", SettingsLookup::SettingsMissing, nullptr, nullptr},
        // A later one matches nothing.
        {"later-without-id", "", SettingsLookup::SettingsMissing, nullptr, nullptr},
        {"later-without-id", "G1", SettingsLookup::Found, "G1a1", "SETTINGSID"},
        {"empty-list", "", SettingsLookup::SettingsMissing, nullptr, nullptr},
        {"no-list", "", SettingsLookup::SettingsMissing, nullptr, nullptr},
        {"note-first", "G1", SettingsLookup::Found, "G1G2a2", "SETTINGSID"},
        {"note-first", "G2", SettingsLookup::SettingsMissing, nullptr, nullptr},
        {"two-lists", "G5", SettingsLookup::SettingsMissing, nullptr, nullptr},
        {"no-such-device", "G1", SettingsLookup::DeviceMissing, nullptr, nullptr},
    };
    UseFixture("settings_lookup.xml");
    for (const SettingsLookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.deviceId) + " / '" + c.settingsId + "'");
        // A new cursor for each row, since the lookup moves it and the next search must begin at
        // the start of the document.
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.ReadFromFile(path().c_str()));
        // A wrong result ends the test, because the checks below rely on the cursor standing at an
        // entry.
        ASSERT_EQ(directory::FindSettingsById(cursor, c.deviceId, c.settingsId), c.result);
        if (c.result != directory::SettingsLookup::Found) continue;
        EXPECT_EQ(cursor.ElementName(), "SETTINGS");
        EXPECT_EQ(cursor.ElementText(), c.entryText);
        // A match by SETTINGSID leaves the cursor at that child. A match by a missing identifier
        // has entered no child, and asking for the child's name then raises E_POINTER.
        if (c.child) {
            EXPECT_EQ(cursor.ChildElementName(), c.child);
        } else {
            EXPECT_EQ(raised([&] { cursor.ChildElementName(); }), hex(E_POINTER));
        }
    }
}

TEST_F(SettingsTest, SubmenuEntryLandsInTheSubmenuOfTheEntryFound) {
    UseFixture("settings_lookup.xml");
    EXPECT_EQ(DIR_createSubmenu2(path().c_str(), "note-first", "G1", "G3", "a3"),
              DIR_RESULT_SUCCESS);
    // The fixture holds several devices, so the test looks for the changed part instead of
    // comparing the whole tree.
    EXPECT_NE(
        Tree().find(
            "SUBMENU(SETTINGS(SETTINGSID[G2],ACTION[a2]),SETTINGS(SETTINGSID[G3],ACTION[a3]))"),
        std::string::npos)
        << Tree();

    // The entry found by the empty identifier has no SUBMENU after its first
    // child: nothing is added.
    const std::string before = Bytes();
    EXPECT_EQ(DIR_createSubmenu2(path().c_str(), "first-without-id", "", "G4", "a4"),
              DIR_RESULT_SUCCESS);
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace zevxmlul::test
