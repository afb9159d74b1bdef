// CheckFile against real files: one small fixture per rule with the exact
// findings it gives, the clean files of the suite and those the exports
// write by their ordinary paths, and the installed schemas on their own.

#include <gtest/gtest.h>
#include <libxml/xmlschemas.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "check/follows_schema.h"
#include "check/schemas.h"
#include "dom/check_view.h"
#include "support/test_files.h"
#include "zevxmlul/check.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Runs CheckFile over files on disk and compares the code, severity and position of what it
// reports with fixed expectations. One table of rule fixtures feeds the rule, failure record,
// schema and thread tests, while a list of clean files and a fixture class that writes files
// through the exports supply the input that must give no finding. Further tests build large or
// UTF-16 files in memory to pin down lines and columns. The schema tests compare the quick walk
// with the validator, and then validate the clean files with libxml2 directly.
struct Expected {
    const char* code;
    CheckSeverity severity;
    int line;
    int column;
};

// One fixture and its whole expected report. The findings are compared by index, so they must
// stand in the order in which CheckFile returns them.
struct RuleCase {
    const char* fixture;
    CheckedFormat format;
    std::vector<Expected> findings;
};

constexpr CheckSeverity W = CheckSeverity::Warning;
constexpr CheckSeverity E = CheckSeverity::Error;
constexpr CheckedFormat Dir = CheckedFormat::Directory;
constexpr CheckedFormat Pm = CheckedFormat::PrintList;
constexpr CheckedFormat Sjp = CheckedFormat::Profiles;

// The table is a function-local static, built on the first call and only read afterwards. C++
// makes that first call safe across threads, and the returned reference stays valid for the whole
// run.
const std::vector<RuleCase>& RuleCases() {
    static const std::vector<RuleCase> cases{
        // Device directories.
        {"missing_device_id.xml", Dir, {{"missing-device-id", W, 2, 3}}},
        {"duplicate_device_id.xml", Dir, {{"duplicate-device-id", E, 10, 3}}},
        {"missing_service_id.xml", Dir, {{"missing-service-id", W, 6, 7}}},
        {"duplicate_service_id.xml", Dir, {{"duplicate-service-id", E, 10, 7}}},
        {"missing_settings_id_first.xml", Dir, {{"missing-settings-id", W, 6, 7}}},
        {"missing_settings_id_later.xml", Dir, {{"missing-settings-id", E, 10, 7}}},
        {"duplicate_settings_id.xml", Dir, {{"duplicate-settings-id", E, 10, 7}}},
        {"unreachable_service_list.xml", Dir, {{"unreachable-service-list", E, 6, 5}}},
        {"service_list_before_id.xml", Dir, {{"unreachable-service-list", E, 3, 5}}},
        {"unreachable_settings_list.xml", Dir, {{"unreachable-settings-list", E, 11, 5}}},
        {"unreachable_settings.xml", Dir, {{"unreachable-settings", E, 5, 5}}},
        {"unreachable_submenu.xml", Dir, {{"unreachable-submenu", E, 9, 9}}},
        {"deep_submenu.xml", Dir, {{"deep-submenu", E, 11, 13}}},
        {"unreachable_device.xml", Dir, {{"unreachable-device", E, 5, 5}}},
        {"versioned_devices_misplaced.xml",
         Dir,
         {{"unread-element", W, 2, 3}, {"versioned-devices-misplaced", E, 3, 3}}},
        {"versioned_device.xml", Dir, {{"unreachable-device", E, 3, 5}}},
        {"missing_version_number.xml", Dir, {{"missing-version-number", W, 1, 1}}},
        // Print lists.
        {"missing_parameters.xml", Pm, {{"missing-parameters", E, 2, 1}}},
        {"missing_files.xml", Pm, {{"missing-files", E, 2, 1}}},
        {"files_before_parameters.xml", Pm, {{"files-before-parameters", E, 3, 3}}},
        {"second_list.xml", Pm, {{"second-list", E, 7, 3}}},
        {"file_without_text.xml", Pm, {{"file-without-text", E, 6, 5}}},
        {"sequence_not_number.xml", Pm, {{"sequence-not-number", E, 6, 24}}},
        {"duplicate_sequence.xml", Pm, {{"duplicate-sequence", E, 6, 11}}},
        {"misplaced_flag.xml", Pm, {{"misplaced-flag", W, 4, 30}}},
        {"misplaced_flag_element.xml", Pm, {{"misplaced-flag", W, 4, 32}}},
        // Destination profiles.
        {"missing_internal_name.xml", Sjp, {{"missing-internal-name", E, 6, 3}}},
        {"second_internal_name.xml", Sjp, {{"second-internal-name", E, 6, 5}}},
        {"duplicate_internal_name.xml", Sjp, {{"duplicate-internal-name", E, 6, 3}}},
        {"unreachable_key.xml", Sjp, {{"unreachable-key", E, 6, 5}}},
        {"unconvertible_profile_name.xml", Sjp, {{"unconvertible-profile-name", W, 6, 3}}},
        // Every format.
        {"unread_element.xml", Dir, {{"unread-element", W, 5, 5}}},
        {"unread_attribute.xml", Pm, {{"unread-attribute", W, 5, 35}}},
        {"unread_text.xml", Sjp, {{"unread-text", W, 3, 3}}},
        {"non_utf8_encoding.xml", Dir, {{"non-utf8-encoding", W, 1, 21}}},
        {"text_read_as_indentation.xml", Pm, {{"text-read-as-indentation", W, 4, 5}}},
        {"schema_mismatch.xml", Dir, {{"schema-mismatch", W, 2, 3}}},
        {"unknown_format.xml", CheckedFormat::Other, {{"unknown-format", W, 2, 1}}},
        {"not_well_formed.xml", CheckedFormat::NotLoaded, {{"not-well-formed", E, 3, 11}}},
        {"limit_exceeded.xml", CheckedFormat::NotLoaded, {{"limit-exceeded", E, 68, 1}}},
    };
    return cases;
}

std::string Fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

// Gives one line per finding, as file:line:column: severity: message [code]. The thread test also
// compares reports by this text, so a field left out here, such as the exports or the format, is
// not compared there.
std::string Describe(const CheckReport& report) {
    std::string text;
    for (const CheckFinding& finding : report.findings)
        text += finding.file + ":" + std::to_string(finding.line) + ":" +
                std::to_string(finding.column) + ": " + CheckSeverityName(finding.severity) + ": " +
                finding.message + " [" + finding.code + "]\n";
    // An empty report gets words of its own, so that a failed size assertion does not print a
    // blank.
    return text.empty() ? "no findings" : text;
}

TEST(CheckRules, EachFixtureGivesExactlyItsFindings) {
    for (const RuleCase& rule : RuleCases()) {
        SCOPED_TRACE(rule.fixture);
        // Kept in a variable because each finding must carry this same path back in its file
        // field.
        const std::string path = Fixture(rule.fixture);
        const CheckReport report = CheckFile(path.c_str());
        EXPECT_EQ(report.format, rule.format);
        // This has to be an ASSERT: the loop below indexes the report by the size of the expected
        // list and would run past the end of a shorter report.
        ASSERT_EQ(report.findings.size(), rule.findings.size()) << Describe(report);
        for (std::size_t i = 0; i < rule.findings.size(); ++i) {
            const CheckFinding& found = report.findings[i];
            const Expected& expected = rule.findings[i];
            EXPECT_EQ(found.code, expected.code) << Describe(report);
            EXPECT_EQ(found.severity, expected.severity) << Describe(report);
            EXPECT_EQ(found.line, expected.line) << Describe(report);
            EXPECT_EQ(found.column, expected.column) << Describe(report);
            EXPECT_EQ(found.file, path);
            EXPECT_FALSE(found.message.empty());
            // An error says which exports it misleads.
            if (found.severity == CheckSeverity::Error && found.code != "not-well-formed" &&
                found.code != "limit-exceeded") {
                // The two codes left out belong to the table's NotLoaded rows, where the file as a
                // whole could not be read as a document.
                EXPECT_FALSE(found.exports.empty()) << found.code;
            }
        }
    }
}

// Searches from the front and stops at the first match. An empty list gives false.
bool Lists(const CStringList& names, const char* name) {
    for (const CString& each : names)
        if (each == name) return true;
    return false;
}

// Checks the wording that a user relies on: the export affected, the line of the earlier device,
// and the value as written beside the value as read.
TEST(CheckRules, MessagesNameWhatTheExportsDo) {
    const CheckReport devices = CheckFile(Fixture("duplicate_device_id.xml").c_str());
    ASSERT_EQ(devices.findings.size(), 1u);
    const CheckFinding& device = devices.findings[0];
    EXPECT_NE(device.message.find("DIR_removeDevice"), std::string::npos) << device.message;
    EXPECT_NE(device.message.find("the device on line 2"), std::string::npos) << device.message;
    EXPECT_TRUE(Lists(device.exports, "DIR_removeDevice"));
    EXPECT_TRUE(Lists(device.exports, "DIR_createSubmenu2"));

    const CheckReport sequence = CheckFile(Fixture("sequence_not_number.xml").c_str());
    ASSERT_EQ(sequence.findings.size(), 1u);
    // The sequence is written as "2b" and read as 2, and the message has to show both for the
    // mismatch to be understood.
    EXPECT_NE(sequence.findings[0].message.find("\"2b\""), std::string::npos);
    EXPECT_NE(sequence.findings[0].message.find("as 2"), std::string::npos);
    EXPECT_TRUE(Lists(sequence.findings[0].exports, "SB_getFilegivenSeq"));
}

// The record is cleared first because an earlier test in the same process may have left an error
// in it. The table includes files that fail to load, so those paths too must leave the record at
// None.
TEST(CheckRules, TheCheckLeavesTheFailureRecordAlone) {
    ClearLastError();
    for (const RuleCase& rule : RuleCases()) CheckFile(Fixture(rule.fixture).c_str());
    EXPECT_EQ(LastError().kind, ErrorKind::None) << LastErrorMessage();
}

TEST(CheckRules, AFileThatIsNotThereIsOneError) {
    TempDir dir;
    const CheckReport report = CheckFile(dir.file("absent.xml").c_str());
    EXPECT_EQ(report.format, CheckedFormat::NotLoaded);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].code, "missing-file");
    EXPECT_EQ(report.findings[0].severity, CheckSeverity::Error);
    // There is no text to point into, yet the line is still 1 and not 0.
    EXPECT_EQ(report.findings[0].line, 1);
    // A null path is reported like an absent file. at(0) throws on an empty report, which fails
    // the test instead of reading past the end.
    EXPECT_EQ(CheckFile(nullptr).findings.at(0).code, "missing-file");
    // A folder exists but cannot be read as a file, so its code differs from that of a missing
    // path.
    EXPECT_EQ(CheckFile(dir.path().c_str()).findings.at(0).code, "unreadable-file");
}

// The suite's fixtures that stand for files as they should be.
const std::vector<std::string>& CleanFixtures() {
    // Paths are relative to ZEVXMLUL_TEST_ROOT. Three tests use this list, so a file added here
    // must give no finding, pass both the schema walk and the validator, and be accepted by the
    // installed schema of its format.
    static const std::vector<std::string> files{
        "cli/fixtures/devices.xml",
        "cli/fixtures/version.xml",
        "cli/fixtures/no_profiles.xml",
        "directory/fixtures/d1.xml",
        "directory/fixtures/empty_devices.xml",
        "directory/fixtures/empty_ids.xml",
        "directory/fixtures/version_root.xml",
        "profiles/fixtures/no_profiles.xml",
        "reliability/fixtures/directory.xml",
        "reliability/fixtures/printlist.xml",
        "reliability/fixtures/profiles.xml",
    };
    return files;
}

TEST(CheckClean, TheSuitesCleanFixturesGiveNoFinding) {
    for (const std::string& name : CleanFixtures()) {
        SCOPED_TRACE(name);
        const std::string path = std::string(ZEVXMLUL_TEST_ROOT) + "/" + name;
        const CheckReport report = CheckFile(path.c_str());
        EXPECT_NE(report.format, CheckedFormat::NotLoaded);
        // A clean file must also be recognised as one of the three known formats.
        EXPECT_NE(report.format, CheckedFormat::Other);
        EXPECT_TRUE(report.findings.empty()) << Describe(report);
    }
}

// Files the exports write by their ordinary paths, with distinct identifiers.
class WrittenByTheExports : public ::testing::Test {
protected:
    // The helpers use EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which a function returning a string cannot do. The calls build on each other: a device must
    // exist before its services, settings and status are added.
    std::string Directory() const {
        const std::string path = m_dir.file("devices.xml");
        EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "Front desk", ""), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createDeviceWithStatus(path, "scanner", "warm up", "D2", "Back", ""),
                  DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createService(path, "D1", "S1", "print", ""), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createService(path, "D1", "S2", "scan", "up"), DIR_RESULT_SUCCESS);
        // S1 already exists under D1. The file still counts as clean, so service identifiers need
        // to be distinct only within one device.
        EXPECT_EQ(DIR_createService(path, "D2", "S1", "copy", ""), DIR_RESULT_SUCCESS);
        // S2 was added only to be removed, as D3 is below, so the check also sees what a removal
        // leaves behind.
        EXPECT_EQ(DIR_removeService(path, "D1", "S2"), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createSettings(path, "D1", "G1", "tray"), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createSettingsWithSubmenu2(path.c_str(), "D1", "G2"), DIR_RESULT_SUCCESS);
        // G3 and G4 both go into the submenu of G2, which the call before created.
        EXPECT_EQ(DIR_createSubmenu2(path.c_str(), "D1", "G2", "G3", "A3"), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createSubmenu2(path.c_str(), "D1", "G2", "G4", "A4"), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createStatus2(path.c_str(), "D1", "ready"), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createStatus2(path.c_str(), "D2", "busy"), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_createDevice(path, "fax", "D3", "", ""), DIR_RESULT_SUCCESS);
        EXPECT_EQ(DIR_removeDevice(path, "D3"), DIR_RESULT_SUCCESS);
        return path;
    }

    // The calls add to whatever the file already holds. A second call in the same test therefore
    // repeats the sequence numbers 1 and -2, and the result is no longer a clean file.
    std::string PrintList() const {
        const std::string path = m_dir.file("printlist.xml");
        EXPECT_TRUE(PM_AddParameter(path, CpmParameter{"copies", "2", {"duplex", "staple"}}));
        // A parameter with neither name nor value, only a flag, is still ordinary output.
        EXPECT_TRUE(PM_AddParameter(path, CpmParameter{"", "", {"draft"}}));
        EXPECT_TRUE(PM_AddParameter(path, CpmParameter{"tray", "upper", {}}));
        EXPECT_TRUE(PM_AddFiles(path, CpmFile{"a.pdf", "1", "pdf"}));
        // A negative sequence is a number, and the empty one on the next file is accepted too;
        // neither may be reported as sequence-not-number.
        EXPECT_TRUE(PM_AddFiles(path, CpmFile{"b.ps", "-2", "ps"}));
        EXPECT_TRUE(PM_AddFiles(path, CpmFile{"c.txt", "", ""}));
        return path;
    }

    // Starts from a converted example, then adds a profile and edits it. FAX1, given when the
    // profile is added, is the name by which both later edits find it, so the order of the calls
    // matters.
    std::string Profiles() const {
        const std::string path = m_dir.file("profiles.xml");
        EXPECT_TRUE(
            SJP_ConvertsSJPtoXML(std::string(ZEVXMLUL_EXAMPLES) + "/destinations.sjp", path));
        EXPECT_EQ(SJP_AddNewProfile(path, "Fax Out/Line", "Fax", "1", "FAX1", "key", "tapi", "fax",
                                    "tif"),
                  SJP_RESULT_SUCCESS);
        EXPECT_EQ(SJP_ModifyXMLFile(path, "FAX1", "Category", "telefax"), SJP_RESULT_SUCCESS);
        EXPECT_EQ(SJP_ModifyXMLFile(path, "FAX1", "Extra", "new key"), SJP_RESULT_SUCCESS);
        return path;
    }

    // Uses the export that starts a new file with a single profile, hence a file name apart from
    // that of Profiles().
    std::string NewProfileFile() const {
        const std::string path = m_dir.file("one_profile.xml");
        EXPECT_TRUE(SJP_AddNewProfile2NewXMLFile(path, "Mail", "Mail", "1", "MAIL1", "key", "smtp",
                                                 "mail", "eml"));
        return path;
    }

    // Test bodies are derived classes and cannot reach the private m_dir, so they get their paths
    // here. An empty name stands for the folder itself.
    std::string Path(const std::string& name) const { return m_dir.file(name); }

private:
    TempDir m_dir;
};

TEST_F(WrittenByTheExports, GiveNoFinding) {
    // The braced list is complete before the loop starts, so all four files are written before the
    // first is checked.
    for (const std::string& path : {Directory(), PrintList(), Profiles(), NewProfileFile()}) {
        // Puts the whole text of the file into any failure message, since its layout comes from
        // the exports and not from this test.
        SCOPED_TRACE(readFile(path));
        const CheckReport report = CheckFile(path.c_str());
        EXPECT_TRUE(report.findings.empty()) << Describe(report);
    }
    // The helpers run a second time here and only the format is compared, because PrintList() has
    // by now added its entries twice.
    EXPECT_EQ(CheckFile(Directory().c_str()).format, CheckedFormat::Directory);
    EXPECT_EQ(CheckFile(PrintList().c_str()).format, CheckedFormat::PrintList);
    EXPECT_EQ(CheckFile(Profiles().c_str()).format, CheckedFormat::Profiles);
}

// Builds three files that the exports write without complaint and that still hold something the
// lookups cannot use. Each must give one finding and no more.
TEST_F(WrittenByTheExports, WhatTheLookupsCannotReachIsExactlyWhatIsFound) {
    // A repeated identifier: the exports write it, the lookups see the first.
    const std::string twice = Path("twice.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(twice, ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(twice, "T", "D1", "first", ""), DIR_RESULT_SUCCESS);
    ASSERT_EQ(DIR_createDevice(twice, "T", "D1", "second", ""), DIR_RESULT_SUCCESS);
    CheckReport report = CheckFile(twice.c_str());
    ASSERT_EQ(report.findings.size(), 1u) << Describe(report) << readFile(twice);
    EXPECT_EQ(report.findings[0].code, "duplicate-device-id");
    EXPECT_EQ(report.findings[0].line, 7) << readFile(twice);
    EXPECT_EQ(report.findings[0].column, 3);

    // The status form adds to the DEVICES of a versioned document, which
    // the lookups never look into.
    const std::string versioned = Path("versioned.xml");
    writeFile(versioned, "<VERSION NUMBER=\"2\"><DEVICES/></VERSION>");
    ASSERT_EQ(DIR_createDevice(versioned, "T", "D1", "kept", "on"), DIR_RESULT_SUCCESS);
    // The removal has to fail: it shows that the lookup cannot see the device, and it leaves the
    // device in the file for the check below.
    ASSERT_EQ(DIR_removeDevice(versioned, "D1"), DIR_RESULT_NO_SUCH_DEVICE);
    report = CheckFile(versioned.c_str());
    ASSERT_EQ(report.findings.size(), 1u) << Describe(report) << readFile(versioned);
    EXPECT_EQ(report.findings[0].code, "unreachable-device");
    EXPECT_EQ(report.findings[0].line, 4) << readFile(versioned);
    // DEVICE sits inside VERSION and DEVICES, two levels at two spaces each, so it starts in
    // column 5. In the file above it sits one level deep, in column 3.
    EXPECT_EQ(report.findings[0].column, 5);

    // A repeated sequence number, which PM_AddFiles takes as it is given.
    const std::string files = Path("files.xml");
    ASSERT_TRUE(PM_AddFiles(files, CpmFile{"a.pdf", "4", "pdf"}));
    ASSERT_TRUE(PM_AddFiles(files, CpmFile{"b.pdf", "4", "pdf"}));
    report = CheckFile(files.c_str());
    ASSERT_EQ(report.findings.size(), 1u) << Describe(report) << readFile(files);
    EXPECT_EQ(report.findings[0].code, "duplicate-sequence");
}

TEST_F(WrittenByTheExports, TheCheckChangesNothingAndLeavesNoLock) {
    const std::string path = Directory();
    const std::string before = readFile(path);
    // Listed after the file is written and before any check, so an extra entry afterwards can only
    // come from CheckFile.
    const std::string folderBefore = test::listFolder(Path(""));
    // Repeated because something left behind by one check could also show up in the next.
    for (int i = 0; i < 3; ++i) CheckFile(path.c_str());
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(test::listFolder(Path("")), folderBefore);
}

// Encodes the text as UTF-16 by hand and expects positions and messages as if the file were UTF-8.
TEST(CheckPositions, AUtf16FileIsPlacedInItsUtf8Form) {
    TempDir dir;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<DEVICES>\n"
        "  <DEVICE><DEVICEID>D\xC3\xA9</DEVICEID><NAME>a</NAME></DEVICE>\n"
        "  <DEVICE><DEVICEID>D\xC3\xA9</DEVICEID><NAME>b</NAME></DEVICE>\n</DEVICES>\n";
    // The byte order mark FF FE announces little-endian UTF-16, so the loop must append the low
    // byte of each unit first.
    std::string wide = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every character of this text is below U+0800: one or two bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        // Joins a two-byte sequence and steps i over its second byte. For C3 A9 this gives (03 <<
        // 6) | 29 = E9 in hexadecimal, written as the bytes E9 00.
        if (c >= 0xC0) code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
        wide += static_cast<char>(code & 0xFF);
        wide += static_cast<char>(code >> 8);
    }
    const std::string path = dir.file("wide.xml");
    writeFile(path, wide);
    const CheckReport report = CheckFile(path.c_str());
    ASSERT_EQ(report.findings.size(), 2u) << Describe(report);
    EXPECT_EQ(report.findings[0].code, "non-utf8-encoding");
    EXPECT_EQ(report.findings[0].line, 1);
    // The encoding attribute follows 20 characters: the opening "<?xml ", version="1.0" and a
    // space.
    EXPECT_EQ(report.findings[0].column, 21);
    EXPECT_EQ(report.findings[1].code, "duplicate-device-id");
    EXPECT_EQ(report.findings[1].line, 4);
    EXPECT_EQ(report.findings[1].column, 3);
    EXPECT_NE(report.findings[1].message.find("\"D\xC3\xA9\""), std::string::npos);
}

// libxml2 keeps an element's line in 16 bits, so lines beyond 65535 need another source. The file
// goes well past that limit.
TEST(CheckPositions, LinesPastTheParsersCountAreExact) {
    // Over a megabyte, which is parsed as it is read and read again for the
    // positions.
    TempDir dir;
    std::string text = "<DEVICES>\n";
    // Each comment line is 9 bytes, so 120000 of them make 1080000 bytes, above the 1048576
    // asserted below.
    for (int i = 0; i < 120000; ++i) text += "<!-- -->\n";
    text += "<DEVICE><DEVICEID>D1</DEVICEID><NAME>a</NAME></DEVICE>\n";
    text += "<DEVICE><DEVICEID>D1</DEVICEID><NAME>b</NAME><X/></DEVICE>\n</DEVICES>\n";
    const std::string path = dir.file("long.xml");
    writeFile(path, text);
    const CheckReport report = CheckFile(path.c_str());
    ASSERT_EQ(report.findings.size(), 2u) << Describe(report);
    EXPECT_EQ(report.findings[0].code, "duplicate-device-id");
    ASSERT_GT(text.size(), std::size_t{1} << 20);
    EXPECT_EQ(report.findings[0].line, 120003);
    EXPECT_NE(report.findings[0].message.find("line 120002"), std::string::npos)
        << report.findings[0].message;
    EXPECT_EQ(report.findings[1].code, "unread-element");
    // The text before <X/> is 45 characters long: 8 for the DEVICE tag, 23 for DEVICEID with its
    // content and 14 for NAME.
    EXPECT_EQ(report.findings[1].column, 46);
}

TEST(CheckPositions, AnEndTagRightAfterAChildsEndIsFoundWhereverTheReadSplitsIt) {
    // Over a megabyte, so the file is parsed as it is read, 16 KiB at a
    // time, and its bytes searched as they pass: the one "></" of the file
    // stands wholly before the end of a read, across it by one or two
    // bytes, or after it.
    const std::string entry = "<parameter name=\"tray\">\n<flag>upper</flag></parameter>";
    // The offset is 41, the last character of the flag's end tag, which the parameter's end tag
    // follows directly.
    const std::size_t mark = entry.find("></");
    // Tries the end of the first read, 16384, and of the fourth, 65536. With 3 bytes before the
    // end the mark fits wholly into the read, with 2 or 1 it is split, and with 0 it opens the
    // next read.
    for (const std::size_t pieceEnd : {std::size_t{1} << 14, std::size_t{1} << 16})
        for (const std::size_t before : {3, 2, 1, 0}) {
            SCOPED_TRACE(std::to_string(pieceEnd) + " - " + std::to_string(before));
            std::string text = "<?xml version=\"1.0\"?>\n<printlist>\n  <parameters>\n  <!--";
            // Pads the comment so that the mark lands where it is wanted; the 4 is the "-->\n"
            // that closes the comment. For 16384 and 3, the 55 characters of header leave 16384 -
            // 3 - 41 - 55 - 4 = 16281 fillers, and the mark falls at offset 16381.
            text.append(pieceEnd - before - mark - text.size() - 4, 'x');
            // The second comment adds 1 MiB after the entry, which takes the file over the size
            // limit without moving the mark.
            text += "-->\n" + entry + "\n  <!--" + std::string(std::size_t{1} << 20, 'y') +
                    "-->\n  </parameters>\n  <files/>\n</printlist>\n";
            // Confirms the padding sum, and that no earlier "></" could be found in place of the
            // intended one.
            ASSERT_EQ(text.find("></"), pieceEnd - before);
            TempDir dir;
            const std::string path = dir.file("long.xml");
            writeFile(path, text);
            const CheckReport report = CheckFile(path.c_str());
            ASSERT_EQ(report.findings.size(), 1u) << Describe(report);
            EXPECT_EQ(report.findings[0].code, "text-read-as-indentation");
        }
}

// The walk that spares the validator a file accepts only what the
// validator accepts, and accepts the files as the exports write them.
struct SchemaVerdicts {
    // Both start as false, so a file that does not load or has an unknown root claims nothing and
    // satisfies the implication tested below.
    bool walk = false;
    bool validator = false;
};

// Picks the walk and the schema by the name of the root element and runs both on the same loaded
// view, so that the two verdicts concern the same content.
SchemaVerdicts VerdictsOn(const std::string& path) {
    const dom::CheckView view(path);
    SchemaVerdicts verdicts;
    // The root can be read as elements()[0] only once the file is known to have loaded.
    if (!view.loaded()) return verdicts;
    const std::string_view root = view.elements()[0].name;
    // This type carries a schema's text and name; it is not the Schema class declared further
    // down.
    const check::Schema* schema = nullptr;
    if (root == "DEVICES" || root == "VERSION") {
        verdicts.walk = check::DirectoryFollowsSchema(view);
        schema = &check::DirectorySchema();
    } else if (root == "printlist") {
        verdicts.walk = check::PrintListFollowsSchema(view);
        schema = &check::PrintListSchema();
    } else if (root == "MASTER.DESTINATION.XML.FILE") {
        verdicts.walk = check::ProfilesFollowsSchema(view);
        schema = &check::ProfilesSchema();
    } else {
        return verdicts;
    }
    // An empty result means that the validator had nothing to object to. The pointer is set here,
    // because an unknown root has already returned.
    verdicts.validator = view.Validate(schema->text, schema->name).empty();
    return verdicts;
}

TEST_F(WrittenByTheExports, TheSchemaWalkVouchesOnlyForWhatTheValidatorAccepts) {
    for (const RuleCase& rule : RuleCases()) {
        SCOPED_TRACE(rule.fixture);
        const SchemaVerdicts verdicts = VerdictsOn(Fixture(rule.fixture));
        // An implication: where the walk accepts, the validator must accept too. The walk may
        // refuse a valid file, but accepting an invalid one would hide a schema mismatch.
        EXPECT_TRUE(!verdicts.walk || verdicts.validator);
    }
    std::vector<std::string> clean{Directory(), PrintList(), Profiles(), NewProfileFile()};
    for (const std::string& name : CleanFixtures())
        clean.push_back(std::string(ZEVXMLUL_TEST_ROOT) + "/" + name);
    for (const std::string& path : clean) {
        SCOPED_TRACE(path);
        const SchemaVerdicts verdicts = VerdictsOn(path);
        // For clean files the implication is not enough: a walk that refused everything would
        // satisfy it, so both verdicts must be true.
        EXPECT_TRUE(verdicts.walk);
        EXPECT_TRUE(verdicts.validator);
    }
}

// The expected texts are computed on one thread before any other starts, and are only read after
// that.
TEST(Threads, ChecksOnManyThreadsAtOnceGiveWhatOneGives) {
    std::vector<std::string> expected;
    for (const RuleCase& rule : RuleCases())
        expected.push_back(Describe(CheckFile(Fixture(rule.fixture).c_str())));
    std::vector<std::thread> threads;
    // Threads count mismatches in an atomic, and the single assertion runs on the main thread
    // after they finish.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Three passes on each of eight threads make 24 runs through the table, so checks of
            // the same and of different files overlap.
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < RuleCases().size(); ++i)
                    if (Describe(CheckFile(Fixture(RuleCases()[i].fixture).c_str())) != expected[i])
                        ++mismatches;
        });
    // The threads hold references to locals of this test, so they must be joined before the count
    // is read and the locals go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(CheckScale, EveryOneOfManyFindingsIsReportedOnce) {
    // Each device repeats the identifier of the first and holds an element
    // no export reads, which the schema reports as well.
    TempDir dir;
    std::string text = "<DEVICES>\n";
    for (int i = 0; i < 5000; ++i)
        text += "<DEVICE><DEVICEID>D</DEVICEID><NAME>n</NAME><X/></DEVICE>\n";
    text += "</DEVICES>\n";
    const std::string path = dir.file("many.xml");
    writeFile(path, text);
    const CheckReport report = CheckFile(path.c_str());
    std::size_t duplicates = 0;
    std::size_t unread = 0;
    for (const CheckFinding& finding : report.findings) {
        duplicates += finding.code == "duplicate-device-id";
        unread += finding.code == "unread-element";
    }
    // The first of the 5000 devices is the original, so only 4999 are duplicates, while every
    // device has its own unread X.
    EXPECT_EQ(duplicates, 4999u);
    EXPECT_EQ(unread, 5000u);
    // The total must be exactly 9999. A separate schema finding for the same X would push it
    // higher.
    EXPECT_EQ(report.findings.size(), duplicates + unread);
}

// The installed schemas, read by libxml2 as an editor or xmllint would read
// them, accept every clean file as it stands on disk.
class Schema {
public:
    // Parses the schema file from the installed folder. On failure xmlSchemaParse returns null,
    // which m_schema keeps; the parser context is needed only for this call.
    explicit Schema(const std::string& name) {
        xmlSchemaParserCtxtPtr parser =
            xmlSchemaNewParserCtxt((std::string(ZEVXMLUL_SCHEMA_DIR) + "/" + name).c_str());
        m_schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    ~Schema() { xmlSchemaFree(m_schema); }
    // The object owns the parsed schema, and a copy would free it a second time.
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    bool Accepts(const std::string& path) const {
        // A schema that could not be parsed accepts nothing, so the clean files below fail
        // visibly.
        if (m_schema == nullptr) return false;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(m_schema);
        // The handler drops the messages, so files that are meant to be refused do not clutter the
        // test output; the verdict comes from the return value alone.
        xmlSchemaSetValidStructuredErrors(
            context, [](void*, xmlErrorPtr) {}, nullptr);
        const int result = xmlSchemaValidateFile(context, path.c_str(), 0);
        xmlSchemaFreeValidCtxt(context);
        // libxml2 returns 0 for a valid document, a positive code for an invalid one and -1 for an
        // internal error, so both kinds of failure count as refusal.
        return result == 0;
    }

private:
    xmlSchemaPtr m_schema = nullptr;
};

TEST_F(WrittenByTheExports, TheSchemasAcceptEveryCleanFile) {
    const Schema directory("directory.xsd");
    const Schema printList("printlist.xsd");
    const Schema profiles("profiles.xsd");
    std::vector<std::string> paths{Directory(), PrintList(), Profiles(), NewProfileFile()};
    for (const std::string& name : CleanFixtures())
        paths.push_back(std::string(ZEVXMLUL_TEST_ROOT) + "/" + name);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const CheckedFormat format = CheckFile(path.c_str()).format;
        // Whatever is neither a directory nor a print list goes to the profiles schema, which is
        // right only while the paths hold no fourth format.
        const Schema& schema = format == CheckedFormat::Directory   ? directory
                               : format == CheckedFormat::PrintList ? printList
                                                                    : profiles;
        EXPECT_TRUE(schema.Accepts(path));
    }
    // And refuse what they are there to refuse.
    EXPECT_FALSE(directory.Accepts(Fixture("schema_mismatch.xml")));
    EXPECT_FALSE(printList.Accepts(Fixture("sequence_not_number.xml")));
}

}  // namespace
}  // namespace zevxmlul
