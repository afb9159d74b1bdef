// "-" for a file: standard input where a file is read, standard output
// where one is written, and nothing left behind in the temporary folder.

#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class StandardFilesTest : public ToolTest {
protected:
    // The tool with its temporary folder in one of our own, which must be
    // empty again afterwards.
    ToolRun runPiped(const std::vector<std::string>& arguments, const std::string& input) const {
        const std::string stdinFile = path("stdin-" + std::to_string(m_runs++));
        writeFile(stdinFile, input);
        std::string line = "TMPDIR='" + m_temporary.path() + "' \"$0\"";
        for (std::size_t i = 0; i < arguments.size(); ++i)
            line += " \"${" + std::to_string(i + 1) + "}\"";
        line += " < '" + stdinFile + "'";
        const ToolRun result = runThrough({"bash", "-c", line}, arguments);
        EXPECT_EQ(listFolder(m_temporary.path()), "") << result;
        return result;
    }

    TempDir m_temporary;
    mutable int m_runs = 0;
};

const char* const kPrintList =
    "<printlist><files><file sequence=\"2\" type=\"pdf\">b.pdf</file>"
    "<file sequence=\"1\" type=\"ps\">a.ps</file></files></printlist>\n";

TEST_F(StandardFilesTest, ADashReadsStandardInputAndWritesStandardOutput) {
    const ToolRun created = runPiped({"DIR_createVersionAndDevices", "-"}, "");
    ASSERT_EQ(created.status, 0) << created;
    EXPECT_TRUE(contains(created.out, "<DEVICES/>")) << created;

    // An edit is a filter: the file from standard input, the edited file out.
    const ToolRun edited =
        runPiped({"DIR_createDevice", "-", "printer", "D1", "Front desk"}, created.out);
    ASSERT_EQ(edited.status, 0) << edited;
    EXPECT_TRUE(contains(edited.out, "<DEVICEID>D1</DEVICEID>")) << edited;

    const ToolRun shown = runPiped({"show", "-"}, edited.out);
    EXPECT_EQ(shown.status, 0) << shown;
    EXPECT_TRUE(contains(shown.out, "NAME: Front desk")) << shown;

    const ToolRun sorted = runPiped({"SB_getSortedCsbList", "-"}, kPrintList);
    EXPECT_EQ(sorted.out, "1\tps\ta.ps\n2\tpdf\tb.pdf\n") << sorted;
    const ToolRun from = runPiped({"SB_getFilegivenSeq", "2", "--from", "-"}, kPrintList);
    EXPECT_EQ(from.out, "b.pdf\n") << from;

    // A profile text from standard input, converted to standard output.
    const ToolRun converted =
        runPiped({"SJP_ConvertsSJPtoXML", "-", "-"}, "[Mail Room]\nInternalName=MAIL1\n");
    EXPECT_EQ(converted.status, 0) << converted;
    EXPECT_TRUE(contains(converted.out, "<InternalName>MAIL1</InternalName>")) << converted;
    const ToolRun walked = runPiped({"walk", "-"}, converted.out);
    EXPECT_EQ(walked.out, "MAIL1\n") << walked;
}

TEST_F(StandardFilesTest, FailuresNameTheStreamAndPrintNoFile) {
    const ToolRun malformed = runPiped({"show", "-"}, "<DEVICES>\n<DEVICE>\n</DEVICES>\n");
    EXPECT_EQ(malformed.status, 1) << malformed;
    EXPECT_EQ(malformed.err.rfind("<stdin>:3:", 0), 0u) << malformed;

    const ToolRun refused = runPiped({"DIR_removeDevice", "-", "D9"}, "<DEVICES/>\n");
    EXPECT_EQ(refused.status, 1) << refused;
    EXPECT_EQ(refused.out, "") << refused;

    // The object of --json and a written file cannot share standard output.
    const ToolRun json = runPiped({"--json", "DIR_createVersionAndDevices", "-"}, "");
    EXPECT_EQ(json.status, 2) << json;
    EXPECT_EQ(json.json()["failure"].value("kind", ""), "usage") << json;

    const ToolRun twice = runPiped({"SJP_ConvertsSJPtoXML", "-", "-"}, "");
    EXPECT_NE(twice.status, 2) << twice;  // one reads, the other writes: allowed
    const ToolRun twoReads = runPiped({"SB_getFilegivenSeq", "1", "--from", "-"}, "");
    EXPECT_EQ(twoReads.status, 1) << twoReads;  // an empty print list does not load
}

}  // namespace
}  // namespace zevxmlul::test
