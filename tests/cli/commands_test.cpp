// Usage errors, library errors, and the tool's own commands: help, show and
// walk.

#include <sys/stat.h>

#include <set>
#include <sstream>

#include "support/declared_exports.h"
#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

// Runs the tool with given arguments and standard input, and compares exit status, standard output
// and standard error with fixed texts, often a second time under --json. The statuses seen are 0
// for success, 1 for a failed result, 2 for a wrong command line and 3 for a COM error. Tests work
// on copied fixtures or files made by an earlier run, so the order of runs within a test matters:
// profiles are converted before they are walked, and the output of one export becomes the input of
// the next.
bool contains(const std::string& text, const std::string& part) {
    // An empty part is found in any text, so a row whose expected message is empty would check
    // nothing.
    return text.find(part) != std::string::npos;
}

// A row serves two runs, one in text and one with --json. The message may span lines to pin what
// follows it, but only its first line is looked for in the JSON.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string input;
    std::string message;  // a part of stderr
};

TEST_F(ToolTest, UsageErrorsExitWithTwoAndShowTheSynopsis) {
    const std::string file = copyFixture("devices.xml");
    // Kept to show after the whole table that no rejected command line changed the file, although
    // many rows name an export that writes.
    const std::string before = readFile(file);
    // Joined to a message in the table, this proves that the synopsis comes directly after the
    // complaint, with nothing in between.
    const std::string createDevice =
        "usage: zevxmlul DIR_createDevice xmlFilePath deviceType deviceId deviceName "
        "[deviceStatus]\n";
    // The misspellings cover a wrong, a lost and a swapped letter, a wrong case and a lost
    // underscore, for exports, commands and options alike. The row with "--" shows that "-x" after
    // it counts as an argument, hence too many rather than an unknown option. The limits are
    // probed just outside the range, at -1 and 86401 seconds, and "1e3" shows that exponent
    // notation is not taken as a number.
    const std::vector<UsageCase> cases = {
        {{}, "", "zevxmlul: an export or command is needed"},
        {{"DIR_createDevise", file},
         "",
         "unknown command \"DIR_createDevise\"; did you mean DIR_createDevice?"},
        {{"dir_createdevice", file}, "", "did you mean DIR_createDevice?"},
        {{"DIRcreateDevice", file}, "", "did you mean DIR_createDevice?"},
        {{"DIR_creatDevcie", file}, "", "did you mean DIR_createDevice?"},
        {{"SJP_GetValu", file}, "", "did you mean SJP_GetValue?"},
        {{"shwo", file}, "", "unknown command \"shwo\"; did you mean show?"},
        {{"wakl", file}, "", "did you mean walk?"},
        {{"DIR_createSetting", file}, "", "did you mean DIR_createSettings?"},
        {{"--jsn", "DIR_getVersion", file}, "", "unknown option --jsn; did you mean --json?"},
        {{"--compcat", "DIR_getVersion", file}, "", "did you mean --compact?"},
        {{"PM_AddFiles", path("job.xml"), "f", "--sequense", "1"},
         "",
         "unknown option --sequense for PM_AddFiles; did you mean --sequence?"},
        {{"SB_getFilegivenSeq", "1", "--form", file}, "", "did you mean --from?"},
        {{"DIR_createDevice", file, "t", "-x", "n"},
         "",
         "unknown option -x for DIR_createDevice (put -- before arguments that begin with a dash)"},
        {{"show", "--tree", file}, "", "unknown option --tree for show"},
        {{"DIR_createDevice", file, "t", "D2"},
         "",
         "zevxmlul: missing argument deviceName of DIR_createDevice\n" + createDevice},
        {{"DIR_createDevice", file, "t", "D2", "n", "s", "extra", "more"},
         "",
         "zevxmlul: too many arguments for DIR_createDevice: \"extra\" \"more\" (it takes 4 to "
         "5)\n" +
             createDevice},
        {{"DIR_getVersion", file, "--", "-x"},
         "",
         "too many arguments for DIR_getVersion: \"-x\" (it takes 1)"},
        // Numbers the tool reads: its own message, before any file is touched.
        {{"SB_getFilegivenSeq", "seven"},
         "1\tt\ta\n",
         "zevxmlul: sequenceNum takes a 32-bit integer, not \"seven\"\nusage: zevxmlul "
         "SB_getFilegivenSeq"},
        {{"SB_getFilegivenSeq", "99999999999"},
         "1\tt\ta\n",
         "sequenceNum takes a 32-bit integer, not \"99999999999\""},
        {{"SB_getFilegivenSeq", "1.5", "--from", file}, "", "sequenceNum takes a 32-bit integer"},
        {{"SJP_NextDestination", file, "", "next"},
         "",
         "status takes a 32-bit integer, not \"next\""},
        {{"--lock-timeout", "abc", "DIR_createDevice", file, "t", "D2", "n"},
         "",
         "zevxmlul: --lock-timeout takes a number of seconds from 0 to 86400, not \"abc\""},
        {{"--lock-timeout", "-1", "DIR_createDevice", file, "t", "D2", "n"},
         "",
         "--lock-timeout takes a number of seconds from 0 to 86400, not \"-1\""},
        {{"DIR_createDevice", file, "t", "D2", "n", "--lock-timeout", "86401"},
         "",
         "--lock-timeout takes a number of seconds from 0 to 86400, not \"86401\""},
        {{"--cache-limit", "1e3", "DIR_getVersion", file},
         "",
         "zevxmlul: --cache-limit takes a number of megabytes from 0 to 1048576, not \"1e3\""},
        {{"--lock-timeout"}, "", "zevxmlul: option --lock-timeout needs a value (SECONDS)"},
        {{"--json=yes", "DIR_getVersion", file}, "", "zevxmlul: option --json takes no value"},
        {{"SB_sortListBySequenceNum"},
         "1\tt\ta\nnot a record\n",
         "standard input line 2: expected sequence<TAB>type<TAB>fileName"},
        {{"SB_sortListBySequenceNum"},
         "1x\tt\ta\n",
         "standard input line 1: the sequence \"1x\" is not a 32-bit integer"},
        {{"PM_AddFiles", path("job.xml")}, "", "missing argument fileName of PM_AddFiles"},
        {{"PM_AddParameter", path("job.xml"), "--flag"},
         "",
         "zevxmlul: option --flag needs a value (F)\nusage: zevxmlul PM_AddParameter"},
        {{"help", "NOPE"}, "", "unknown command \"NOPE\""},
        {{"help", "hlep"}, "", "unknown command \"hlep\"; did you mean help?"},
        {{"show"}, "", "zevxmlul: missing argument FILE of show"},
        {{"walk", file, "KEY", "more"},
         "",
         "too many arguments for walk: \"more\" (it takes 1 to 2)"},
    };
    for (const UsageCase& entry : cases) {
        const ToolRun result = run(entry.arguments, entry.input);
        EXPECT_EQ(result.status, 2) << result;
        EXPECT_TRUE(contains(result.err, entry.message)) << "expected: " << entry.message << "\n"
                                                         << result;
        // A usage error leaves standard output empty, so a program reading the tool through a pipe
        // gets no half result.
        EXPECT_EQ(result.out, "") << result;
        // Not one text of the option parser's own.
        for (const char* parserWords : {"is required", "were not expected", "not in range"})
            EXPECT_FALSE(contains(result.err, parserWords)) << result;

        // With --json, the same failure as one object.
        std::vector<std::string> withJson{"--json"};
        withJson.insert(withJson.end(), entry.arguments.begin(), entry.arguments.end());
        const ToolRun json = run(withJson, entry.input);
        EXPECT_EQ(json.status, 2) << json;
        const nlohmann::ordered_json object = json.json();
        // The default of 0 differs from the expected 2, so an object without the field fails the
        // comparison.
        EXPECT_EQ(object.value("exitStatus", 0), 2) << json;
        // Null marks that no export ran to give a result; a file that does not load gives false
        // instead, as the show test checks.
        EXPECT_TRUE(object["result"].is_null()) << json;
        EXPECT_EQ(object["failure"].value("kind", ""), "usage") << json;
        // The JSON message carries neither the synopsis nor the tool's name. From "zevxmlul:
        // missing argument deviceName of DIR_createDevice\nusage: ..." the cut at the line end and
        // the removal of the 10 characters of "zevxmlul: " leave "missing argument deviceName of
        // DIR_createDevice". A message without a line end is kept whole.
        const std::string firstLine = entry.message.substr(0, entry.message.find('\n'));
        const std::string withoutTool =
            firstLine.rfind("zevxmlul: ", 0) == 0 ? firstLine.substr(10) : firstLine;
        EXPECT_TRUE(contains(object.value("message", ""), withoutTool)) << json;
    }
    EXPECT_EQ(readFile(file), before);
    // Rows for PM_AddFiles and PM_AddParameter name this file; it must not come into being when
    // the command line is refused.
    EXPECT_FALSE(fileExists(path("job.xml")));
}

TEST_F(ToolTest, ComErrorExitsWithThreeAndPrintsItsHresult) {
    const std::string devices = copyFixture("devices.xml");
    copyFixture("profiles.sjp");
    const std::string profiles = path("profiles.xml");
    // Asserted because the bad name below is tried on the converted file; without it that run
    // would fail for another reason.
    ASSERT_EQ(run({"SJP_ConvertsSJPtoXML", path("profiles.sjp"), profiles}).status, 0);

    // Read-only for everyone, so that a write to the file is refused; the runs on devices below
    // all depend on this mode.
    ASSERT_EQ(chmod(devices.c_str(), 0444), 0);
    const std::string before = readFile(devices);
    const ToolRun readOnly = run({"DIR_createDevice", devices, "t", "D2", "n"});
    EXPECT_EQ(readOnly.status, 3) << readOnly;
    // 0x80070005 is the HRESULT for access denied. The name of the export stands before it, so the
    // user can tell which call failed.
    EXPECT_TRUE(contains(readOnly.err, "DIR_createDevice: _com_error: HRESULT 0x80070005"))
        << readOnly;
    EXPECT_EQ(readFile(devices), before);

    // The profiles file is still writable, so this status 3 comes from the argument: a name with
    // spaces is no XML name, and 0x80070057 is the HRESULT for an invalid argument.
    const ToolRun badName = run({"SJP_ModifyXMLFile", profiles, "MAIL1", "not a name", "x"});
    EXPECT_EQ(badName.status, 3) << badName;
    EXPECT_TRUE(contains(badName.err, "0x80070057")) << badName;

    const ToolRun asJson = run({"--json", "PM_AddFiles", devices, "a.pdf"});
    EXPECT_EQ(asJson.status, 1) << "not a print list: refused before the write: " << asJson;
    // The same read-only file gives 3 here and 1 just above, because this export accepts the
    // document and gets as far as writing it.
    const ToolRun writeRefused = run({"--json", "DIR_removeDevice", devices, "D1"});
    EXPECT_EQ(writeRefused.status, 3) << writeRefused;
    const auto json = writeRefused.json();
    EXPECT_EQ(json.value("hresult", ""), "0x80070005");
    EXPECT_TRUE(contains(json.value("error", ""), "access denied"));
}

TEST_F(ToolTest, HelpShowsEverySynopsisAndEveryResultInWords) {
    const ToolRun overview = run({"--help"});
    ASSERT_EQ(overview.status, 0) << overview;
    for (const char* family : {"DIR_: device directories", "PM_: print lists",
                               "SB_: file record lists", "SJP_: destination profiles"})
        EXPECT_TRUE(contains(overview.out, family)) << family;
    // The command without an argument and the option must print the same overview.
    EXPECT_EQ(run({"help"}).out, overview.out);

    std::istringstream lines(overview.out);
    std::string line;
    // Collected from the overview and compared at the end as a set, so an export left out of the
    // help fails the test just as one listed but not declared does.
    std::set<std::string> exports;
    while (std::getline(lines, line)) {
        // Synopses are told from headings and other lines by the two-space indent and the prefix;
        // rfind with position 0 tests only the start of the line.
        if (line.rfind("  DIR_", 0) != 0 && line.rfind("  PM_", 0) != 0 &&
            line.rfind("  SB_", 0) != 0 && line.rfind("  SJP_", 0) != 0)
            continue;
        const std::string synopsis = line.substr(2);
        // Where a synopsis has no space, find gives npos and the whole line is the name.
        const std::string name = synopsis.substr(0, synopsis.find(' '));
        exports.insert(name);
        const ToolRun help = run({"help", name});
        EXPECT_EQ(help.status, 0) << help;
        // The help of an export must open with the very synopsis the overview shows, ended by a
        // line break, so the two cannot drift apart.
        EXPECT_EQ(help.out.substr(0, synopsis.size() + 1), synopsis + "\n") << help;
        EXPECT_TRUE(contains(help.out, "\nParameters, in the export's order:\n")) << help;
        EXPECT_TRUE(contains(help.out, "\nResults:\n")) << help;
        EXPECT_EQ(run({name, "--help"}).out, help.out) << name;
    }
    EXPECT_EQ(exports, declaredExports());

    const std::string removeService = run({"help", "DIR_removeService"}).out;
    // The codes are padded to one width, so "1" is followed by three spaces and "-3" by two.
    // Changing that padding breaks these comparisons.
    EXPECT_TRUE(contains(removeService, "  1   the service was removed\n"));
    EXPECT_TRUE(contains(removeService, "  -3  no device has that identifier"));
    EXPECT_TRUE(contains(removeService, "  -4  the device has no service with that identifier\n"));
}

// The commands and options of --help have their texts in one column, the
// longest term included, and no line of theirs is wider than 80.
TEST_F(ToolTest, HelpListsHaveOneColumnForTheirTexts) {
    std::istringstream lines(run({"--help"}).out);
    std::string line;
    // Only lines between one of the two headings and the next empty line are measured; the
    // synopses of the exports are outside the rule.
    bool inList = false;
    std::set<std::size_t> columns;
    while (std::getline(lines, line)) {
        if (line == "Commands of the tool:" || line == "Options:") {
            inList = true;
            continue;
        }
        if (line.empty()) inList = false;
        if (!inList) continue;
        EXPECT_LE(line.size(), 80u) << line;
        // The search starts at 2 because the indent is itself two spaces. In a line such as "
        // show FILE   Prints" it finds the gap at 11, and the text begins in column 14. Single
        // spaces within a term do not end it.
        const std::size_t gap = line.find("  ", 2);
        // A term so long that fewer than two spaces follow it would run into its text; the test
        // stops there, since no column can be measured.
        ASSERT_NE(gap, std::string::npos) << line;
        columns.insert(line.find_first_not_of(' ', gap));
    }
    // One distinct column means that both lists agree with each other too. An empty set fails as
    // well, so the test cannot pass by finding no list.
    EXPECT_EQ(columns.size(), 1u);
}

TEST_F(ToolTest, HelpExplainsTheToolsOwnCommandsToo) {
    for (const std::string command : {"help", "show", "walk"}) {
        const ToolRun help = run({"help", command});
        EXPECT_EQ(help.status, 0) << help;
        // The trailing space makes sure that the full command name is matched and that something
        // follows it in the synopsis.
        EXPECT_EQ(help.out.rfind("zevxmlul " + command + " ", 0), 0u) << help;
        EXPECT_GT(help.out.size(), 80u) << "more than the synopsis: " << help;
        EXPECT_EQ(run({command, "--help"}).out, help.out) << command;
        // The line break and indent in front require the command to begin a line of the overview,
        // not merely to be mentioned in a text.
        EXPECT_TRUE(contains(run({"--help"}).out, "\n  " + command + " ")) << command;
    }
    EXPECT_TRUE(contains(run({"help", "PM_AddFiles"}).out, "\nOptions:\n  --sequence S"));
}

TEST_F(ToolTest, VersionNamesTheToolAndTheLibrary) {
    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.status, 0) << version;
    // The macro has to be a string literal, since it is joined with its neighbours at compile
    // time. Tool and library are expected to carry the same version.
    EXPECT_EQ(version.out,
              "zevxmlul " ZEVXMLUL_VERSION_TEXT "\nlibzevxmlul " ZEVXMLUL_VERSION_TEXT "\n");
    const nlohmann::ordered_json json = run({"--json", "--version"}).json();
    EXPECT_EQ(json.value("tool", ""), ZEVXMLUL_VERSION_TEXT);
    EXPECT_EQ(json.value("library", ""), ZEVXMLUL_VERSION_TEXT);
    // The default is -1 because 0 is the expected value: with 0 as default an absent field would
    // go unnoticed.
    EXPECT_EQ(json.value("exitStatus", -1), 0);
}

TEST_F(ToolTest, ShowPrintsEveryNodeAndMarksAttributesNoFormatDefines) {
    const ToolRun shown = run({"show", copyFixture("mixed.xml")});
    ASSERT_EQ(shown.status, 0) << shown;
    // An element holding nothing but text has it on its own line after a colon, as "flag: duplex".
    // Once it has child elements too, its text goes on #text lines in quotes, which keep spaces at
    // the ends visible, as in "text between ". The tab in the first file name is printed as \t, so
    // a value cannot break the layout.
    EXPECT_EQ(shown.out,
              "#comment:  before the root \n"
              "printlist\n"
              "  parameters\n"
              "    parameter name=\"copies\"\n"
              "      #text \"2\"\n"
              "      flag: duplex\n"
              "      flag\n"
              "    parameter\n"
              "      #text \"text between \"\n"
              "      flag: f\n"
              "      #text \" and after\"\n"
              "    #comment:  kept by hand \n"
              "    #pi hold: until=monday\n"
              "  files\n"
              "    file sequence=\"1\" type=\"pdf\": a\\tb.pdf\n"
              "    file other=\"shown, marked\" (not in the format): c.ps\n"
              "    file: <d>.ps\n"
              "#pi after-root: done\n");

    // Reads the copy that the first run of this test put in place. The tree starts at the root
    // element, and nodes outside it are kept apart under "before" and "after".
    const auto tree = run({"--json", "show", path("mixed.xml")}).json();
    EXPECT_EQ(tree["name"], "printlist");
    EXPECT_EQ(tree["before"], nlohmann::ordered_json::parse(
                                  R"([{"node": "#comment", "text": " before the root "}])"));
    EXPECT_EQ(tree["after"], nlohmann::ordered_json::parse(
                                 R"([{"node": "#pi", "name": "after-root", "text": "done"}])"));
    const auto& files = tree["children"][1]["children"];
    EXPECT_EQ(files[0]["attributes"]["type"], "pdf");
    // JSON has the real tab character here, where the text form shows the two characters \t.
    EXPECT_EQ(files[0]["text"], "a\tb.pdf");
    // The key is present only on an element with such attributes, so a reader has to test for it
    // first.
    EXPECT_FALSE(files[0].contains("unknownAttributes"));
    EXPECT_EQ(files[1]["attributes"]["other"], "shown, marked");
    EXPECT_EQ(files[1]["unknownAttributes"], nlohmann::ordered_json::parse(R"(["other"])"));
    const auto& parameters = tree["children"][0]["children"];
    // Index 2 because the mixed content keeps document order: the text before the flag, the flag,
    // then the text after it.
    EXPECT_EQ(parameters[1]["children"][2],
              nlohmann::ordered_json::parse(R"({"node": "#text", "text": " and after"})"));
    EXPECT_EQ(parameters[2],
              nlohmann::ordered_json::parse(R"({"node": "#comment", "text": " kept by hand "})"));
    EXPECT_EQ(parameters[3], nlohmann::ordered_json::parse(
                                 R"({"node": "#pi", "name": "hold", "text": "until=monday"})"));

    // A file that is absent and one that is not well-formed end in the same status and the same
    // closing message; only the first line tells them apart.
    for (const std::string& bad : {path("missing.xml"), copyFixture("malformed.xml")}) {
        const ToolRun failed = run({"show", bad});
        EXPECT_EQ(failed.status, 1) << failed;
        // The reason in the compilers' form first, then what show makes of it.
        EXPECT_EQ(failed.err.rfind(bad + ":", 0), 0u) << failed;
        EXPECT_TRUE(contains(failed.err, ": error: ")) << failed;
        EXPECT_TRUE(
            contains(failed.err,
                     "\nshow: " + bad + " did not load (missing, unreadable or not well-formed)\n"))
            << failed;
        const ToolRun json = run({"--json", "show", bad});
        EXPECT_EQ(json.status, 1) << json;
        // The JSON message leaves out the "show: " that starts the line on standard error.
        EXPECT_EQ(json.json().value("message", ""),
                  bad + " did not load (missing, unreadable or not well-formed)");
        EXPECT_EQ(json.json()["result"], false);
    }
}

TEST_F(ToolTest, WalkGoesFromStatus44To55OneProfileALine) {
    copyFixture("profiles.sjp");
    const std::string profiles = path("profiles.xml");
    // The walk reads the XML form, so the conversion has to succeed before anything below means
    // something.
    ASSERT_EQ(run({"SJP_ConvertsSJPtoXML", path("profiles.sjp"), profiles}).status, 0);

    const ToolRun names = run({"walk", profiles});
    EXPECT_EQ(names.status, 0) << names;
    EXPECT_EQ(names.out, "FOLDER1\nMAIL1\nSHOP1\n");
    const ToolRun values = run({"walk", profiles, "Subject"});
    EXPECT_EQ(values.status, 0) << values;
    // With a key, each line is the profile's name, a tab and the value. A profile without a value
    // keeps its tab, so the number of fields stays the same.
    EXPECT_EQ(values.out, "FOLDER1\t\nMAIL1\ta=b; c\nSHOP1\t\n");

    const auto json = run({"--json", "walk", profiles, "Subject"}).json();
    EXPECT_EQ(json["status"], 55);
    ASSERT_EQ(json["profiles"].size(), 3u);
    // JSON can tell what the text form cannot: null stands where the text has nothing after the
    // tab.
    EXPECT_TRUE(json["profiles"][0]["value"].is_null());
    EXPECT_EQ(json["profiles"][1]["value"], "a=b; c");
}

TEST_F(ToolTest, WalkReportsWhatStoppedIt) {
    const ToolRun missing = run({"walk", path("missing.xml")});
    EXPECT_EQ(missing.status, 1) << missing;
    // The reason from the system comes first, then the export that gave up with its result and
    // status.
    EXPECT_EQ(missing.err,
              path("missing.xml") +
                  ": error: cannot open: No such file or directory\n"
                  "walk: SJP_NextDestination: result false, status 33: the file did not load\n");

    // A file that loads but has no profile leaves the status as it was, unlike the 33 of a file
    // that did not load.
    const ToolRun empty = run({"walk", copyFixture("no_profiles.xml")});
    EXPECT_EQ(empty.status, 1) << empty;
    EXPECT_TRUE(contains(empty.err, "result false, status unchanged")) << empty;

    // Stepping from a name that two profiles share never gets past them.
    const ToolRun duplicates = run({"walk", copyFixture("duplicate_names.xml")});
    EXPECT_EQ(duplicates.status, 1) << duplicates;
    // The names found before the walk stopped remain on standard output, so the exit status has to
    // be looked at to know the list is incomplete.
    EXPECT_EQ(duplicates.out, "A\nB\n");
    EXPECT_TRUE(contains(duplicates.err, "InternalName \"A\" belongs to two profiles"))
        << duplicates;
}

TEST_F(ToolTest, RecordExportsComposeInPipes) {
    const std::string job = path("job.xml");
    // The first row spells out its type because the loop takes the type of the list from it; bare
    // braces alone would not compile. Sequence 1 occurs for three different types and -3 is below
    // zero, so sorting by number alone and by type first give different orders.
    for (const std::vector<std::string>& file : {std::vector<std::string>{"b.pdf", "2", "pdf"},
                                                 {"a.ps", "1", "ps"},
                                                 {"c.pdf", "-3", "pdf"},
                                                 {"d.txt", "1", "txt"},
                                                 {"e.pdf", "1", "pdf"}}) {
        // Here "-3" is the value of --sequence and is taken as such, although it begins with a
        // dash.
        ASSERT_EQ(
            run({"PM_AddFiles", job, file[0], "--sequence", file[1], "--type", file[2]}).status, 0);
    }

    const ToolRun read = run({"SB_getListOfFilesAndXMLCode", job});
    ASSERT_EQ(read.status, 0) << read;
    // The records printed by the first run are fed in as standard input, and the result must equal
    // that of reading the job directly with --from.
    const ToolRun grouped = run({"SB_sortListByFileTypeAndSequenceNum"}, read.out);
    EXPECT_EQ(grouped.out, run({"SB_sortListByFileTypeAndSequenceNum", "--from", job}).out);
    // Types come in alphabetical order and numbers rise within a type: pdf has -3, 1 and 2, and
    // only then follow the entries with 1 for ps and txt.
    EXPECT_EQ(grouped.out,
              "-3\tpdf\tc.pdf\n1\tpdf\te.pdf\n2\tpdf\tb.pdf\n1\tps\ta.ps\n1\ttxt\td.txt\n");

    // getList | listFilesOfType | sortListBySequenceNum is sortListOfFileType.
    const ToolRun selected = run({"SB_listFilesOfType", "pdf"}, read.out);
    const ToolRun sorted = run({"SB_sortListBySequenceNum"}, selected.out);
    EXPECT_EQ(sorted.out, run({"SB_sortListOfFileType", "pdf", "--from", job}).out);
    // Three files of the job have sequence 1, but only e.pdf is left after the selection by type,
    // which shows that the export works on the records piped in.
    EXPECT_EQ(run({"SB_getFilegivenSeq", "1"}, sorted.out).out, "e.pdf\n");

    // A record survives the trip unchanged: a negative number, an empty
    // type, a tab in the name, a CR LF line end.
    const ToolRun odd = run({"SB_sortListBySequenceNum"}, "+5\t\tx\n-4\t\tname\twith tab\r\n\n");
    EXPECT_EQ(odd.status, 0) << odd;
    EXPECT_EQ(odd.out, "-4\t\tname\twith tab\n5\t\tx\n");
}

}  // namespace
}  // namespace zevxmlul::test
