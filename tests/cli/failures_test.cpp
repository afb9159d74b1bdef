// Every kind of failure through the tool: stderr starts with one line in the
// compilers' form ("file:line:col: error: reason"), the exit status is the
// documented one, --json carries the same facts in its failure object, and
// no file in the folder changed.

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include <functional>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

// Every file of a folder with its bytes, so that any change shows.
std::string folderState(const std::string& folder) {
    std::string state;
    // The names SetUp writes, plus out.xml, the target of the failing conversion. A new file in
    // SetUp belongs here too, or a change to its bytes goes unseen.
    for (const char* name : {"devices.xml", "job.xml", "bad.xml", "empty.xml", "win.sjp",
                             "secret.xml", "out.xml", "sub"}) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // An absent file adds nothing, so a file that appears or disappears between two calls
        // changes the state as well.
        if (::stat(path.c_str(), &info) != 0) continue;
        // A folder contributes only its name and a slash, since it has no bytes to read.
        state +=
            std::string(name) + (S_ISDIR(info.st_mode) ? "/\n" : ":\n" + readFile(path) + "\n");
    }
    // The folder's listing catches names outside the fixed list, such as a leftover temporary copy
    // or a newly created missing.xml.
    return state + listFolder(folder);
}

// One failing call and what it must report, both as text on stderr and, with --json, as the
// failure object.
struct FailureRow {
    const char* what;
    std::vector<std::string> launcher;   // words before the tool; {d} is the folder
    std::vector<std::string> arguments;  // {d} is the folder
    int status;
    // A prefix that ends in a newline fixes the whole first line. One without it, as in the code
    // page rows, leaves the rest of the line open.
    std::string prefix;  // the start of stderr, {d} the folder
    // A null pointer means the row is checked for its text only and is not run again with --json,
    // as for the unknown code page.
    const char* kind;    // of the JSON failure object
    // Zero in line and column stands for a position the JSON gives as null.
    int line;
    int column;
};

std::string substitute(std::string text, const std::string& folder) {
    // The 3 is the length of "{d}". The loop ends when no mark is left, so the folder's path must
    // not contain the mark.
    for (std::size_t at; (at = text.find("{d}")) != std::string::npos;) text.replace(at, 3, folder);
    return text;
}

std::vector<std::string> substitute(std::vector<std::string> words, const std::string& folder) {
    // Calls the overload for a single string. The words came in by value, so the row itself keeps
    // its marks.
    for (std::string& word : words) word = substitute(word, folder);
    return words;
}

class ToolFailures : public ToolTest {
protected:
    // Builds the files with the tool's own calls where it can and writes the broken ones by hand.
    // A failed ASSERT in SetUp keeps the test body from running on incomplete files.
    void SetUp() override {
        ASSERT_EQ(run({"DIR_createVersionAndDevices", path("devices.xml")}).status, 0);
        ASSERT_EQ(
            run({"DIR_createDevice", path("devices.xml"), "printer", "D1", "Front desk"}).status,
            0);
        ASSERT_EQ(run({"PM_AddFiles", path("job.xml"), "a.ps", "--sequence", "1"}).status, 0);
        writeFile(path("bad.xml"), "<DEVICES>\n  <DEVICE>\n</DEVICES>\n");
        writeFile(path("empty.xml"), "<MASTER.DESTINATION.XML.FILE/>\n");
        writeFile(path("win.sjp"), "[Mail]\r\nInternalName=MAIL1\r\nCategory=caf\xE9\r\n");
        writeFile(path("secret.xml"), readFile(path("devices.xml")));
        ::chmod(path("secret.xml").c_str(), 0600);
        std::filesystem::create_directory(path("sub"));
    }

    std::string folder() const { return path(""); }
};

const std::vector<FailureRow>& failureRows() {
    // Long enough that the new devices.xml cannot fit under the one-block file size limit its row
    // sets.
    static const std::string longName(3000, 'n');
    // The size limit row ignores XFSZ, and exec keeps that setting, so the tool gets a failed
    // write it can report instead of being killed by the signal. With bash -c the first word after
    // the script becomes $0, here the tool, and the rest become $@.
    static const std::vector<FailureRow> rows = {
        {"missing file",
         {},
         {"DIR_createDevice", "{d}/missing.xml", "t", "D2", "n"},
         1,
         "{d}/missing.xml: error: cannot open: No such file or directory\n",
         "file-missing",
         0,
         0},
        {"folder",
         {},
         {"DIR_getXMLCode", "{d}/sub"},
         1,
         "{d}/sub: error: cannot read: Is a directory\n",
         "not-readable",
         0,
         0},
        {"malformed at a known line and column",
         {},
         {"DIR_removeDevice", "{d}/bad.xml", "D1"},
         1,
         "{d}/bad.xml:3:11: error: not well-formed XML: Opening and ending tag mismatch: DEVICE "
         "line 2 and DEVICES\n",
         "not-well-formed",
         3,
         11},
        {"wrong root",
         {},
         {"PM_GetFileList", "{d}/devices.xml"},
         1,
         "{d}/devices.xml: error: not a print list: the root element is <DEVICES>, not "
         "<printlist>\n",
         "wrong-document",
         0,
         0},
        {"wrong root of an edit",
         {},
         {"DIR_createService", "{d}/job.xml", "D1", "S1", "scan"},
         1,
         "{d}/job.xml: error: not a device directory: the root element is <printlist>, not "
         "<DEVICES>\n",
         "wrong-document",
         0,
         0},
        {"bytes not valid in the code page",
         {},
         // (UTF-8 is the default on Linux only: Windows takes the ANSI one.)
         {"--code-page", "UTF-8", "SJP_ConvertsSJPtoXML", "{d}/win.sjp", "{d}/out.xml"},
         3,
         "{d}/win.sjp:3:13: error: bytes that are not valid in code page UTF-8",
         "conversion-failed",
         3,
         13},
        {"unknown code page",
         {},
         {"--code-page", "no-such-page", "DIR_getVersion", "{d}/devices.xml"},
         2,
         "zevxmlul: unknown code page \"no-such-page\"",
         nullptr,
         0,
         0},
        {"file too large for the size limit",
         {"bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""},
         {"DIR_createDevice", "{d}/devices.xml", "t", "D2", longName},
         3,
         "{d}/devices.xml: error: cannot write the new content: File too large\n",
         "write-failed",
         0,
         0},
        {"a result alone: a profile file without profiles",
         {},
         {"SJP_GetAllDestinationsFromFile", "{d}/empty.xml"},
         1,
         "{d}/empty.xml: error: the document has no root element or no profile\n",
         "empty",
         0,
         0},
        {"a result alone: a print list without file entries",
         {},
         {"SB_getSortedCsbList", "{d}/empty.xml"},
         1,
         "{d}/empty.xml: error: the print list holds no file entries\n",
         "empty",
         0,
         0},
        {"a success whose file did not load",
         {},
         {"DIR_getVersion", "{d}/missing.xml"},
         1,
         "{d}/missing.xml: warning: cannot open: No such file or directory\n",
         "file-missing",
         0,
         0},
    };
    return rows;
}

// Runs each row as plain text and, if it has a kind, again with --json. Both runs must give the
// same status and leave the folder as it was.
TEST_F(ToolFailures, EachFailureSaysWhatWhereAndWhy) {
    for (const FailureRow& row : failureRows()) {
        SCOPED_TRACE(row.what);
#ifdef _WIN32
        // A launcher row sets a POSIX resource limit through bash first
        // (ulimit -f); Windows has no such limit on a process.
        if (!row.launcher.empty()) continue;
#endif
        // Taken anew for each row, so that a file changed by one row is not reported again by the
        // next.
        const std::string before = folderState(folder());
        const std::vector<std::string> arguments = substitute(row.arguments, folder());
        const ToolRun result = runThrough(row.launcher, arguments);
        EXPECT_EQ(result.status, row.status) << result;
        const std::string prefix = substitute(row.prefix, folder());
        // substr stops at the end of a shorter stderr, so too little output fails the comparison
        // instead of throwing.
        EXPECT_EQ(result.err.substr(0, prefix.size()), prefix) << result;
        EXPECT_EQ(folderState(folder()), before) << "a failing call changed a file";
        if (row.kind == nullptr) continue;

        // The option goes in front of all the row's words, ahead of the export's name and any
        // --code-page.
        std::vector<std::string> withJson{"--json"};
        withJson.insert(withJson.end(), arguments.begin(), arguments.end());
        const ToolRun json = runThrough(row.launcher, withJson);
        EXPECT_EQ(json.status, row.status) << json;
        const auto failure = json.json().value("failure", nlohmann::ordered_json());
        EXPECT_EQ(failure.value("kind", ""), row.kind) << json;
        EXPECT_FALSE(failure.value("message", "").empty()) << json;
        // Line and column must be present even without a position. Null is then read as 0 to match
        // the row.
        EXPECT_EQ(failure["line"].is_null() ? 0 : failure["line"].get<int>(), row.line) << json;
        EXPECT_EQ(failure["column"].is_null() ? 0 : failure["column"].get<int>(), row.column)
            << json;
        // Compares with the state from before the first run, so it covers the --json run too.
        EXPECT_EQ(folderState(folder()), before) << "a failing call changed a file";
    }
}

TEST_F(ToolFailures, AFileWithoutReadPermission) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits, and setpriv to drop root's; Windows has neither (its "
                    "counterpart, a file another program holds, is tests/windows' business)";
#else
    // An ordinary owner is shut out by mode 0. Root would read the file all the same, so for root
    // the mode stays 0600 and the tool runs as another user instead.
    if (::geteuid() != 0) {
        ::chmod(path("secret.xml").c_str(), 0);
    }
    ::chmod(folder().c_str(), 0755);
    // Started by root, the tool runs with user and group 65534 and no extra groups, which neither
    // own the file nor may read it. The folder was opened to 0755 above so that this user can
    // still reach the file. Otherwise no launcher is needed.
    const std::vector<std::string> launcher =
        ::geteuid() == 0 ? std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534",
                                                    "--clear-groups"}
                         : std::vector<std::string>{};
    const std::string before = folderState(folder());
    const ToolRun result = runThrough(launcher, {"DIR_getXMLCode", path("secret.xml")});
    // Status 127 is the usual sign of a command that was not found, and "setpriv:" marks a message
    // from the launcher itself. Neither says anything about the tool, so the test is skipped
    // rather than failed.
    if (result.status == 127 || result.err.find("setpriv:") != std::string::npos)
        GTEST_SKIP() << "cannot run the tool as another user here: " << result.err;
    EXPECT_EQ(result.status, 1) << result;
    const std::string prefix = path("secret.xml") + ": error: cannot read: Permission denied\n";
    EXPECT_EQ(result.err.substr(0, prefix.size()), prefix) << result;
    EXPECT_EQ(folderState(folder()), before);
#endif
}

// The counterpart of the UTF-8 row above: the same win.sjp converts once its real code page is
// named.
TEST_F(ToolFailures, TheProfileTextConvertsWithItsCodePage) {
    const ToolRun result = run(
        {"--code-page", "windows-1252", "SJP_ConvertsSJPtoXML", path("win.sjp"), path("out.xml")});
    EXPECT_EQ(result.status, 0) << result;
    // The single byte E9 must be stored in the XML as the two UTF-8 bytes C3 A9.
    EXPECT_NE(readFile(path("out.xml")).find("caf\xC3\xA9"), std::string::npos);
    const ToolRun value = run({"--code-page", "windows-1252", "SJP_GetValueFromFile",
                               path("out.xml"), "MAIL1", "Category"});
    // Reading with the same code page turns the two bytes back into E9, so the value leaves the
    // tool as it stood in the profile text.
    EXPECT_EQ(value.out, "caf\xE9\n") << value;
}

}  // namespace
}  // namespace zevxmlul::test
