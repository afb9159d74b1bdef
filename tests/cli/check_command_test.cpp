// zevxmlul check: compiler-style lines and a summary, --json with the fields
// of CheckFile, the exit statuses, --werror, and a folder of mixed files.

#include <filesystem>

#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

// Runs the check command on small documents kept as strings and compares its exit status, printed
// lines and JSON with fixed expectations. The constants give one document with an error, one that
// passes and one with a warning. Write puts a document on disk and returns its path, which a test
// then uses both as the argument and as the start of the expected line. Line and column numbers in
// the expectations are counted from these strings, so a change to their layout changes the
// results.
const char* const kDuplicate =
    "<DEVICES>\n"
    "  <DEVICE deviceType=\"T\"><DEVICEID>D1</DEVICEID><NAME>a</NAME></DEVICE>\n"
    "  <DEVICE deviceType=\"T\"><DEVICEID>D1</DEVICEID><NAME>b</NAME></DEVICE>\n"
    "</DEVICES>\n";
// Must give no finding at all: it has to exit with 0 even under --werror, and in a folder it adds
// to the count of files but prints no line.
const char* const kClean =
    "<?xml version=\"1.0\"?>\n<printlist><parameters/><files>"
    "<file sequence=\"1\" type=\"pdf\">a.pdf</file></files></printlist>\n";
const char* const kUnread = "<DEVICES>\n  <NOTE/>\n</DEVICES>\n";

class CheckCommand : public ToolTest {
protected:
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string file = path(name);
        // A name such as "set/deeper/c_unread.XML" needs its folders before the file can be
        // written; folders that exist already are no error here.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        writeFile(file, text);
        return file;
    }
};

TEST_F(CheckCommand, PrintsCompilerLinesAndASummary) {
    const std::string file = Write("devices.xml", kDuplicate);
    // The local variable hides the fixture's method of the same name even within its own
    // initializer, so the call has to go through this.
    const ToolRun run = this->run({"check", file});
    EXPECT_EQ(run.status, 1) << run;
    EXPECT_EQ(run.out, file +
                           ":3:3: error: a second device with \"D1\": DIR_removeDevice, "
                           "DIR_createService and every other lookup find only the device on "
                           "line 2 [duplicate-device-id]\n"
                           "checked 1 file: 1 error, 0 warnings\n")
        << run;
    // Checking only reads: the document must still hold the same bytes after an error was
    // reported.
    EXPECT_EQ(readFile(file), kDuplicate);
}

TEST_F(CheckCommand, ExitStatuses) {
    const std::string clean = Write("clean.xml", kClean);
    const std::string unread = Write("unread.xml", kUnread);
    const std::string duplicate = Write("devices.xml", kDuplicate);
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // One failing file decides the status of the whole run, as the row with a clean and a
    // duplicate file shows. Status 1 stands for findings that count as errors, 2 for a command
    // line that cannot be carried out.
    const std::vector<Case> cases{
        {{"check", clean}, 0},
        {{"check", unread}, 0},              // warnings alone pass
        {{"check", "--werror", unread}, 1},  // unless they count as errors
        {{"check", "--werror", clean}, 0},
        {{"check", clean, duplicate}, 1},
        {{"check", path("absent.xml")}, 1},  // a file that is not there is an error
        {{"check"}, 2},                      // no file
        {{"check", "--frobnicate", clean}, 2},
        {{"--json", "check", clean}, 0},  // global options before the command
    };
    for (const Case& c : cases) {
        const ToolRun run = this->run(c.arguments);
        EXPECT_EQ(run.status, c.status) << run;
    }
    // With --werror the printed word changes along with the status: the finding reads "error"
    // where the folder test below sees "warning".
    const ToolRun werror = run({"check", "--werror", unread});
    EXPECT_NE(werror.out.find(":2:3: error: no export reads <NOTE>"), std::string::npos) << werror;
}

TEST_F(CheckCommand, JsonHasTheFieldsOfCheckFile) {
    const std::string file = Write("devices.xml", kDuplicate);
    const ToolRun run = this->run({"check", "--json", file});
    EXPECT_EQ(run.status, 1) << run;
    const auto object = run.json();
    EXPECT_EQ(object["checked"], 1);
    EXPECT_EQ(object["errors"], 1);
    EXPECT_EQ(object["warnings"], 0);
    // The sizes are asserted, not just expected, so that the index 0 used next is not reached on
    // an empty array.
    ASSERT_EQ(object["files"].size(), 1u);
    const auto& checked = object["files"][0];
    EXPECT_EQ(checked["file"], file);
    EXPECT_EQ(checked["format"], "directory");
    ASSERT_EQ(checked["findings"].size(), 1u);
    const auto& finding = checked["findings"][0];
    EXPECT_EQ(finding["severity"], "error");
    EXPECT_EQ(finding["code"], "duplicate-device-id");
    EXPECT_EQ(finding["file"], file);
    EXPECT_EQ(finding["line"], 3);
    EXPECT_EQ(finding["column"], 3);
    EXPECT_NE(finding["message"].get<std::string>().find("line 2"), std::string::npos);
    EXPECT_EQ(finding["exports"][0], "DIR_removeDevice");
}

TEST_F(CheckCommand, AFolderOfMixedFiles) {
    Write("set/a_clean.xml", kClean);
    Write("set/b_devices.xml", kDuplicate);
    Write("set/deeper/c_unread.XML", kUnread);
    Write("set/deeper/d_broken.xml", "<DEVICES>\n<DEVICE>\n</DEVICES>\n");
    Write("set/deeper/e_other.xml", "<catalogue/>\n");
    Write("set/notes.txt", "not XML, and not an .xml file: left alone\n");
    // The expected total is 5 files: the upper-case .XML counts and notes.txt does not. The errors
    // come from b and d, the warnings from c and e, and the broken d does not keep e from being
    // checked.
    const ToolRun run = this->run({"check", path("set")});
    EXPECT_EQ(run.status, 1) << run;
    // Files found in a folder are named below it with the system's own
    // separator, as the folder's own listing gives them.
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const std::string set = path("set");
    const std::string deeper = set + sep + "deeper" + sep;
    EXPECT_EQ(run.out,
              set + sep +
                  "b_devices.xml:3:3: error: a second device with \"D1\": DIR_removeDevice, "
                  "DIR_createService and every other lookup find only the device on line 2 "
                  "[duplicate-device-id]\n" +
                  deeper +
                  "c_unread.XML:2:3: warning: no export reads <NOTE> inside <DEVICES>; "
                  "every write carries it along unchanged [unread-element]\n" +
                  deeper +
                  "d_broken.xml:3:11: error: no export can load this file: Opening and "
                  "ending tag mismatch: DEVICE line 2 and DEVICES [not-well-formed]\n" +
                  deeper +
                  "e_other.xml:1:1: warning: the root <catalogue> is none of DEVICES, "
                  "VERSION, printlist and MASTER.DESTINATION.XML.FILE: this is no file of the "
                  "exports [unknown-format]\n"
                  "checked 5 files: 2 errors, 2 warnings\n")
        << run;
}

}  // namespace
}  // namespace zevxmlul::test
