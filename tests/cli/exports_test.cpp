// Every export called through the tool, against real files, with the
// outputs and exit statuses it gives.

#include <regex>
#include <set>
#include <sstream>

#include "support/declared_exports.h"
#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

// Drives the command-line tool one export at a time, against fixture files and files the calls
// themselves make, and compares status, stdout and stderr with literal expectations. A table row
// holds arguments with folder marks, which ExportsTest::call expands and hands to the tool. The
// table of successes is one ordered story: its rows share files in the test's folder, so moving,
// adding or dropping a row can change what later rows print. The other tests cover the explanation
// printed for other results, trailing strings left out, and words that begin with a dash.
struct ExportCall {
    std::vector<std::string> arguments;  // {d}: the test's folder, {f}: the fixtures folder
    // Text for the calls that read their records from input instead of --from, one record a line
    // as sequence, type and file name separated by tabs. It is empty for the rows that need none.
    std::string input;
    // This is 0 in every row of the walk but SB_getFilegivenType, which must exit with 1 and print
    // nothing.
    int status;
    std::string out;  // the whole of stdout
};

// One walk through every export; each call relies on the ones before it.
const std::vector<ExportCall> kEveryExport = {
    {{"DIR_createVersionAndDevices", "{d}/new.xml"}, "", 0, ""},
    {{"DIR_createVersionAndDevices2", "{d}/new2.xml", "ignored"}, "", 0, ""},
    {{"DIR_createDevice", "{d}/devices.xml", "scanner", "D2", "Back office"}, "", 0, ""},
    {{"DIR_createDevice2", "{d}/devices.xml", "fax", "D3", "Hall", ""}, "", 0, ""},
    {{"DIR_createDeviceWithStatus", "{d}/devices.xml", "fax", "ready", "D4", "Annex"}, "", 0, ""},
    {{"DIR_createDeviceWithStatus2", "{d}/devices.xml", "fax", "ready", "D5", "Spare"}, "", 0, ""},
    {{"DIR_removeDevice", "{d}/devices.xml", "D5"}, "", 0, ""},
    {{"DIR_createService", "{d}/devices.xml", "D1", "S1", "print"}, "", 0, ""},
    {{"DIR_createService2", "{d}/devices.xml", "D1", "S2", "scan", "up"}, "", 0, ""},
    {{"DIR_removeService", "{d}/devices.xml", "D1", "S2"}, "", 0, ""},
    {{"DIR_createStatus2", "{d}/devices.xml", "D1", "toner low"}, "", 0, ""},
    {{"DIR_createSettings", "{d}/devices.xml", "D1", "G1", "duplex"}, "", 0, ""},
    {{"DIR_createSettings2", "{d}/devices.xml", "D2", "G1", "simplex"}, "", 0, ""},
    {{"DIR_createSettingsWithSubmenu2", "{d}/devices.xml", "D1", "G2"}, "", 0, ""},
    {{"DIR_createSubmenu2", "{d}/devices.xml", "D1", "G2", "G3", "paper A4"}, "", 0, ""},
    {{"DIR_getVersion", "{f}/version.xml"}, "", 0, "3\n"},
    {{"DIR_getXMLCode", "{d}/new.xml"},
     "",
     0,
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DEVICES/>\n"},

    {{"PM_AddParameter", "{d}/job.xml", "--name", "copies", "--value", "2", "--flag", "duplex"},
     "",
     0,
     ""},
    {{"PM_AddFiles", "{d}/job.xml", "b.pdf", "--sequence", "2", "--type", "pdf"}, "", 0, ""},
    {{"PM_AddFiles", "{d}/job.xml", "a.ps", "--sequence", "1", "--type", "ps"}, "", 0, ""},
    {{"PM_AddFiles", "{d}/job.xml", "c.pdf", "--sequence", "-3", "--type", "pdf"}, "", 0, ""},
    {{"PM_GetFileList", "{d}/job.xml"}, "", 0, "b.pdf\na.ps\nc.pdf\n"},

    {{"SB_getListOfFilesAndXMLCode", "{d}/job.xml"},
     "",
     0,
     "2\tpdf\tb.pdf\n1\tps\ta.ps\n-3\tpdf\tc.pdf\n"},
    {{"SB_getSortedCsbList", "{d}/job.xml"}, "", 0, "-3\tpdf\tc.pdf\n1\tps\ta.ps\n2\tpdf\tb.pdf\n"},
    {{"SB_sortListBySequenceNum"}, "3\tx\tc\n1\ty\ta\n2\tx\tb\n", 0, "1\ty\ta\n2\tx\tb\n3\tx\tc\n"},
    {{"SB_listFilesOfType", "pdf", "--from", "{d}/job.xml"},
     "",
     0,
     "2\tpdf\tb.pdf\n-3\tpdf\tc.pdf\n"},
    {{"SB_sortListOfFileType", "x"}, "3\tx\tc\n1\ty\ta\n2\tx\tb\n", 0, "2\tx\tb\n3\tx\tc\n"},
    {{"SB_sortListByFileTypeAndSequenceNum", "--from", "{d}/job.xml"},
     "",
     0,
     "-3\tpdf\tc.pdf\n2\tpdf\tb.pdf\n1\tps\ta.ps\n"},
    {{"SB_getFilegivenSeq", "-3", "--from", "{d}/job.xml"}, "", 0, "c.pdf\n"},
    {{"SB_getFilegivenType", "pdf", "--from", "{d}/job.xml"}, "", 1, ""},

    {{"SJP_ConvertsSJPtoXML", "{f}/profiles.sjp", "{d}/profiles.xml"}, "", 0, ""},
    {{"SJP_AddNewProfile2NewXMLFile", "{d}/one.xml", "One Profile", "d", "1", "ONE", "k", "m", "c",
      "t"},
     "",
     0,
     ""},
    {{"SJP_LoadXMLFile", "{f}/no_profiles.xml"},
     "",
     0,
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MASTER.DESTINATION.XML.FILE/>\n"},
    {{"SJP_GetAllDestinationsFromFile", "{d}/profiles.xml"}, "", 0, "FOLDER1\nMAIL1\nSHOP1\n"},
    {{"SJP_GetAllDestinations", "{d}/one.xml"}, "", 0, "ONE\n"},
    {{"SJP_GetValueFromFile", "{d}/profiles.xml", "MAIL1", "Subject"}, "", 0, "a=b; c\n"},
    {{"SJP_GetValue", "{d}/profiles.xml", "SHOP1", "Category"}, "", 0, "print\n"},
    {{"SJP_GetAllValues", "{d}/profiles.xml", "FOLDER1"},
     "",
     0,
     "InternalName\tFOLDER1\nCategory\tarchive\n"},
    {{"SJP_NextDestination", "{d}/profiles.xml", "FOLDER1", "0", "Category"},
     "",
     0,
     "MAIL1\n0\nmail\n"},
    {{"SJP_AddNewProfile", "{d}/profiles.xml", "Fax/Main Line", "d", "1", "FAX1", "k", "m", "fax",
      "t"},
     "",
     0,
     ""},
    {{"SJP_ModifyXMLFile", "{d}/profiles.xml", "MAIL1", "Category", "post"}, "", 0, ""},
};

// Works on its own copy of the text, so the table rows keep their marks and can be expanded again
// for another folder.
std::string substitute(std::string text, const std::string& folder) {
    // The marks are handled one after the other, {d} first. For example, "{f}/version.xml" has no
    // {d}, passes the first round unchanged and gets the fixtures folder in the second.
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{d}", folder}, {"{f}", ZEVXMLUL_FIXTURES}}) {
        // Each search starts again at the front and ends when no mark is left. This needs a
        // replacement that does not itself contain the mark it replaces.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// The export names that zevxmlul --help lists.
std::set<std::string> listedExports(const std::string& help) {
    // A set makes the comparison with the declared and the called names independent of the order
    // in which the help prints them.
    std::set<std::string> names;
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests only the start of the line. The two spaces are part of the
        // prefix, so a name further along a line or indented more deeply is not taken. A family of
        // exports with a new prefix must be added here, or its names are missing from the result.
        for (const char* prefix : {"  DIR_", "  PM_", "  SB_", "  SJP_"})
            if (line.rfind(prefix, 0) == 0) names.insert(line.substr(2, line.find(' ', 2) - 2));
    }
    return names;
}

// Every test starts with devices.xml in its folder. Device D1, "Front desk", comes from that
// fixture: the walk adds services, settings and a status to it without ever creating it.
class ExportsTest : public ToolTest {
protected:
    void SetUp() override { copyFixture("devices.xml"); }

    // Expands the marks in each argument and runs the tool with the row's input. The row's
    // expected status and output are not looked at here, so the caller has to compare them.
    ToolRun call(const ExportCall& entry) const {
        std::vector<std::string> arguments;
        for (const std::string& argument : entry.arguments)
            arguments.push_back(substitute(argument, path("")));
        return run(arguments, entry.input);
    }
};

// Runs the rows in order, then compares three sets of names: those declared, those in the help and
// those called. An export added without a help entry or without a row in the table fails here.
TEST_F(ExportsTest, EveryExportIsReachableWithItsArgumentsInOrder) {
    std::set<std::string> called;
    // The order carries meaning. PM_AddFiles adds sequences 2, 1 and -3, so PM_GetFileList must
    // give b.pdf, a.ps, c.pdf, while SB_getSortedCsbList must give -3, 1, 2. SJP_NextDestination
    // expects MAIL1 after FOLDER1 because FAX1 is added only by a later row.
    for (const ExportCall& entry : kEveryExport) {
        const ToolRun result = call(entry);
        // These checks do not stop the walk, so one broken call may bring further failures in the
        // rows that build on its file. The first one reported is the one to look at.
        EXPECT_EQ(result.status, entry.status) << entry.arguments[0] << ": " << result;
        EXPECT_EQ(result.out, entry.out) << entry.arguments[0] << ": " << result;
        // The name is recorded whatever the outcome, so a failing call is not also reported as an
        // export that was never called.
        called.insert(entry.arguments[0]);
    }

    const std::set<std::string> listed = listedExports(run({"--help"}).out);
    // With the next check this ties all three sets together: if listed equals declared and called
    // equals listed, every declared export was also called.
    EXPECT_EQ(listed, declaredExports());
    EXPECT_EQ(called, listed);

    // The directory calls changed the file as a host's calls would.
    EXPECT_EQ(run({"show", path("devices.xml")}).out,
              "DEVICES\n"
              "  DEVICE deviceType=\"printer\"\n"
              "    DEVICEID: D1\n"
              "    NAME: Front desk\n"
              "    SETTINGSLIST\n"
              "      SETTINGS\n"
              "        SETTINGSID: G1\n"
              "        ACTION: duplex\n"
              "      SETTINGS\n"
              "        SETTINGSID: G2\n"
              "        SUBMENU\n"
              "          SETTINGS\n"
              "            SETTINGSID: G3\n"
              "            ACTION: paper A4\n"
              "    SERVICELIST\n"
              "      SERVICE\n"
              "        SERVICEID: S1\n"
              "        ACTION: print\n"
              "    STATUS\n"
              "      ACTION: toner low\n"
              "  DEVICE deviceType=\"scanner\"\n"
              "    DEVICEID: D2\n"
              "    NAME: Back office\n"
              "    SETTINGSLIST\n"
              "      SETTINGS\n"
              "        SETTINGSID: G1\n"
              "        ACTION: simplex\n"
              "  DEVICE deviceType=\"fax\"\n"
              "    DEVICEID: D3\n"
              "    NAME: Hall\n"
              "  DEVICE deviceType=\"fax\"\n"
              "    DEVICEID: D4\n"
              "    NAME: Annex\n"
              "    STATUS\n"
              "      ACTION: ready\n");
    // Shows the effect of the last two rows: MAIL1 changed from mail to post, and FAX1, though
    // added last, stands between FOLDER1 and MAIL1. The place of a new profile is thus checked
    // along with its value.
    EXPECT_EQ(run({"walk", path("profiles.xml"), "Category"}).out,
              "FOLDER1\tarchive\nFAX1\tfax\nMAIL1\tpost\nSHOP1\tprint\n");
}

// A call whose result is not a success. There is no status field because every case must exit with
// 1.
struct FailedResult {
    std::vector<std::string> arguments;
    // Empty input can be the case itself: SB_sortListBySequenceNum without --from then gets an
    // empty list and must give result -6.
    std::string input;
    std::string message;  // the last line on stderr
};

// stderr of a failed call: the reason in the compilers' form, then the
// explained result.
std::vector<std::string> stderrLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    // getline drops the line ends, and a final newline adds no empty entry: "a\nb\n" gives two
    // lines and empty text gives none. The check for exactly two lines relies on this.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each case must give exactly two lines on stderr, the reason and then the explained result, and
// nothing on stdout.
TEST_F(ExportsTest, AnotherResultExitsWithOneAndExplainsItOnStderr) {
    copyFixture("profiles.sjp");
    // The SJP cases need the profiles MAIL1 and SHOP1 in profiles.xml, so the test stops here if
    // the conversion fails.
    ASSERT_EQ(run({"SJP_ConvertsSJPtoXML", path("profiles.sjp"), path("profiles.xml")}).status, 0);
    const std::vector<FailedResult> cases = {
        {{"DIR_removeDevice", "{d}/devices.xml", "D9"},
         "",
         "DIR_removeDevice: result -3: no device has that identifier (or the file did not load)"},
        {{"DIR_createDevice", "{d}/missing.xml", "t", "D1", "n"},
         "",
         "DIR_createDevice: result -2: the file did not load; nothing was written"},
        {{"DIR_getXMLCode", "{f}/malformed.xml"},
         "",
         "DIR_getXMLCode: result -5: the file did not load (missing, unreadable or not "
         "well-formed)"},
        {{"PM_AddParameter", "{d}/job.xml"},
         "",
         "PM_AddParameter: result false: nothing to add (no name, value or flag), the file is not "
         "a print list with a parameters element, or the write was not confirmed; the file is "
         "unchanged"},
        {{"SB_sortListBySequenceNum"},
         "",
         "SB_sortListBySequenceNum: result -6: the list is empty"},
        {{"SB_getFilegivenSeq", "7"},
         "1\tt\ta\n",
         "SB_getFilegivenSeq: result -7: no record with that sequence number has a file name"},
        {{"SB_sortListBySequenceNum", "--from", "{d}/missing.xml"},
         "",
         "SB_sortListBySequenceNum: --from {d}/missing.xml: SB_getListOfFilesAndXMLCode: result "
         "-5: the print list did not load (missing, unreadable or not well-formed)"},
        {{"SJP_GetValueFromFile", "{d}/profiles.xml", "MAIL1", "Nope"},
         "",
         "SJP_GetValueFromFile: result false, valueOut \" \": the profile has no element named "
         "key"},
        {{"SJP_GetValue", "{d}/profiles.xml", "NOBODY", "Category"},
         "",
         "SJP_GetValue: result false, valueOut empty: no profile has that InternalName"},
        {{"SJP_GetValue", "{d}/missing.xml", "MAIL1", "Category"},
         "",
         "SJP_GetValue: result false, valueOut unchanged: the handle is null (the file did not "
         "load), or the document has no root element or no profile, or a profile without "
         "InternalName stopped the walk"},
        {{"SJP_NextDestination", "{d}/profiles.xml", "SHOP1", "0"},
         "",
         "SJP_NextDestination: result false, status 55: currentInternalName is the last profile: "
         "the walk is over"},
        {{"SJP_NextDestination", "{d}/profiles.xml", "NOBODY", "0"},
         "",
         "SJP_NextDestination: result false, status 66: no profile has currentInternalName"},
        {{"SJP_NextDestination", "{f}/no_profiles.xml", "", "44"},
         "",
         "SJP_NextDestination: result false, status unchanged: the document has no root element "
         "or no profile, or a profile without InternalName stopped the walk"},
        {{"SJP_LoadXMLFile", "{d}/missing.xml"},
         "",
         "SJP_LoadXMLFile: result null handle: the file did not load (missing or not well-formed)"},
        {{"SJP_GetAllDestinationsFromFile", "{d}/missing.xml"},
         "",
         "SJP_GetAllDestinationsFromFile: result 2: the file did not load (missing or not "
         "well-formed)"},
        {{"SJP_AddNewProfile", "{d}/profiles.xml", "New", "d", "1", "MAIL1", "k", "m", "c", "t"},
         "",
         "SJP_AddNewProfile: result 99: a profile already has that InternalName"},
        {{"SJP_ModifyXMLFile", "{d}/profiles.xml", "NOBODY", "Category", "x"},
         "",
         "SJP_ModifyXMLFile: result 77: no profile has that InternalName"},
    };
    for (const FailedResult& entry : cases) {
        // The 1 and the empty string only complete the ExportCall. The checks below do the
        // comparing.
        const ToolRun result = call({entry.arguments, entry.input, 1, ""});
        EXPECT_EQ(result.status, 1) << result;
        const std::vector<std::string> lines = stderrLines(result.err);
        // This must be an ASSERT: the checks below index lines[0] and lines[1], which do not exist
        // if the tool printed less.
        ASSERT_EQ(lines.size(), 2u) << result;
        // The position is optional, since only some failures have a line and column. The part
        // before it may hold no space, so the pattern also relies on a test folder whose path has
        // none.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("[^ ]+(:[0-9]+:[0-9]+)?: error: .+")))
            << result;
        // The expected message goes through the same substitution as the arguments, because a
        // message about --from repeats the path just as the tool was given it.
        EXPECT_EQ(lines[1], substitute(entry.message, path(""))) << result;
        EXPECT_EQ(result.out, "") << "a failure prints no outputs: " << result;
    }
    // Several cases name missing.xml, among them a DIR_createDevice that must not create the file
    // it could not load.
    EXPECT_FALSE(fileExists(path("missing.xml")));
    // In the walk above, PM_AddParameter makes job.xml when it is not there yet. With nothing to
    // add it must not leave a new file behind.
    EXPECT_FALSE(fileExists(path("job.xml")));
}

TEST_F(ExportsTest, TrailingStringsMayBeLeftOutAndMeanEmpty) {
    // D2 is created without the last string and D3 below with an explicit empty one. Both must
    // give the same elements.
    ASSERT_EQ(run({"DIR_createDevice", path("devices.xml"), "t", "D2", "n"}).status, 0);
    ASSERT_EQ(run({"DIR_createService", path("devices.xml"), "D2", "S1", "a"}).status, 0);
    ASSERT_EQ(run({"DIR_createDevice", path("devices.xml"), "t", "D3", "n", ""}).status, 0);
    const std::string tree = run({"show", path("devices.xml")}).out;
    const std::string end =
        "  DEVICE deviceType=\"t\"\n"
        "    DEVICEID: D2\n"
        "    NAME: n\n"
        "    SERVICELIST\n"
        "      SERVICE\n"
        "        SERVICEID: S1\n"
        "        ACTION: a\n"
        "  DEVICE deviceType=\"t\"\n"
        "    DEVICEID: D3\n"
        "    NAME: n\n";
    // Guards the subtraction below: the sizes are unsigned, so a shorter tree would wrap to a huge
    // position and substr would throw instead of showing the tree.
    ASSERT_GE(tree.size(), end.size()) << tree;
    // New devices stand at the end, so comparing the tail avoids spelling out the fixture's D1. A
    // STATUS element under either device or the service would shift the text and fail the
    // comparison.
    EXPECT_EQ(tree.substr(tree.size() - end.size()), end) << "no deviceStatus, no service STATUS";
}

TEST_F(ExportsTest, ArgumentsKeepSpacesEmptinessAndLeadingDashes) {
    // Without -- the word -x is read as an option, and the call must end with status 2. The same
    // words after -- must succeed below.
    EXPECT_EQ(run({"DIR_createDevice", path("devices.xml"), "", "-x", "n"}).status, 2)
        << "a word like an option needs -- before it, as for any command";
    const ToolRun added =
        run({"DIR_createDevice", path("devices.xml"), "--", "", "-x", "<&> a  b "});
    ASSERT_EQ(added.status, 0) << added;
    const std::string tree = run({"show", path("devices.xml")}).out;
    // The leading newline ties the match to the start of a line. The name must come back with its
    // markup characters, its double space and its trailing space.
    EXPECT_NE(tree.find("\n  DEVICE deviceType=\"\"\n    DEVICEID: -x\n    NAME: <&> a  b \n"),
              std::string::npos)
        << tree;
}

// An option takes the next word as its value even if that word looks like an option, such as
// --json after --value or -- itself after --value.
TEST_F(ExportsTest, OptionValuesMayBeginWithADashAndDashDashEndsOptions) {
    const std::string job = path("job.xml");
    struct Case {
        std::vector<std::string> arguments;
        // It is searched for as a substring. The indentation at its front and the newline at its
        // end keep a longer value from matching.
        std::string line;  // the line of `show` it adds
    };
    // All the rows write to the same job.xml, which the first one creates. The last row must stay,
    // because the final check looks up its sequence -2 and expects the file name --help.
    const std::vector<Case> cases = {
        {{"PM_AddParameter", job, "--name", "-x", "--value", "--json", "--flag", "-h"},
         "    parameter name=\"-x\"\n      #text \"--json\"\n      flag: -h\n"},
        {{"PM_AddParameter", job, "--name=-n", "--value", "--"}, "    parameter name=\"-n\": --\n"},
        {{"PM_AddFiles", job, "--", "-f.pdf"}, "    file: -f.pdf\n"},
        {{"PM_AddFiles", job, "--sequence", "-2", "--type", "-t", "--", "--help"},
         "    file sequence=\"-2\" type=\"-t\": --help\n"},
    };
    for (const Case& entry : cases) {
        const ToolRun added = run(entry.arguments);
        // Stops at the first refused call, since the later rows and the final lookup use the same
        // file.
        ASSERT_EQ(added.status, 0) << added;
        const std::string tree = run({"show", job}).out;
        EXPECT_NE(tree.find(entry.line), std::string::npos) << tree;
    }
    // A negative number is an argument, not an option.
    EXPECT_EQ(run({"SB_getFilegivenSeq", "-2", "--from", job}).out, "--help\n");
}

}  // namespace
}  // namespace zevxmlul::test
