// --json: one object, the result and its message first, then every output
// by its name.

#include "tool_fixture.h"
#include "zevxmlul/results.h"

namespace zevxmlul::test {
namespace {

using Json = nlohmann::ordered_json;

// Json is nlohmann's ordered_json, which keeps keys in the order they were parsed, so the returned
// names stand in the order the tool printed them. With the default sorted json type the order
// checks below would mean nothing.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

class JsonTest : public ToolTest {
protected:
    // Every test starts from these two files, both made by the tool itself. The ASSERTs end the
    // set-up at the first failed call, and GoogleTest then skips the test body instead of running
    // it on missing files.
    void SetUp() override {
        copyFixture("profiles.sjp");
        ASSERT_EQ(run({"SJP_ConvertsSJPtoXML", path("profiles.sjp"), profiles}).status, 0);
        // The file with sequence 2 is added before the one with sequence 1, so the order in the
        // file differs from the sorted order. PM_GetFileList is expected to give b.pdf first,
        // SB_getSortedCsbList a.ps first; adding them in sequence order would hide a missing sort.
        ASSERT_EQ(run({"PM_AddFiles", job, "b.pdf", "--sequence", "2", "--type", "pdf"}).status, 0);
        ASSERT_EQ(run({"PM_AddFiles", job, "a.ps", "--sequence", "1"}).status, 0);
    }

    // The object without its message, which EveryResultCarriesItsMessage
    // checks, without the failure object that every failure adds (the
    // failures table checks its fields), and without its exit status, which
    // must be the tool's.
    Json json(const std::vector<std::string>& arguments, int status = 0) const {
        // Each expectation here is non-fatal and prints the whole run, so one call can report a
        // wrong status and a wrong shape together. The three keys are checked before they are
        // erased, which leaves the result and the outputs for the caller to compare.
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.status, status) << result;
        Json object = result.json();
        // contains() comes first because operator[] on a non-const object would add a missing key
        // as null.
        EXPECT_TRUE(object.contains("message") && object["message"].is_string()) << result;
        object.erase("message");
        // This holds in both directions: a failure object must be there for a non-zero status and
        // must be absent for status 0.
        EXPECT_EQ(object.contains("failure"), status != 0) << result;
        object.erase("failure");
        // The default of -1 matches no status the tests expect, so an object without exitStatus
        // fails here.
        EXPECT_EQ(object.value("exitStatus", -1), status) << result;
        object.erase("exitStatus");
        return object;
    }

    // These initializers may call path() because the base class, which owns the folder, is
    // constructed first. They only form the names; SetUp makes the files.
    const std::string profiles = path("profiles.xml");
    const std::string job = path("job.xml");
};

TEST_F(JsonTest, ResultComesFirstThenTheOutputsByName) {
    EXPECT_EQ(json({"--json", "DIR_getVersion", std::string(ZEVXMLUL_FIXTURES) + "/version.xml"}),
              Json::parse(R"({"result": 1, "versionOut": "3"})"));
    // --json may also follow the export and its arguments.
    EXPECT_EQ(json({"PM_GetFileList", job, "--json"}),
              Json::parse(R"({"result": true, "fileNames": ["b.pdf", "a.ps"]})"));
    // This export has no outputs to report, so once json() has taken out the common keys only the
    // result is left.
    EXPECT_EQ(json({"--json", "DIR_createVersionAndDevices", path("new.xml")}),
              Json::parse(R"({"result": 1})"));

    const Json step = json({"--json", "SJP_NextDestination", profiles, "", "44", "Category"});
    // The key order is pinned by its own check, apart from the comparison of values that follows.
    EXPECT_EQ(keysOf(step),
              (std::vector<std::string>{"result", "nextInternalName", "status", "valueOut"}));
    EXPECT_EQ(step, Json::parse(R"({"result": true, "nextInternalName": "FOLDER1", "status": 44,
                                    "valueOut": "archive"})"));
}

TEST_F(JsonTest, RecordsAndListsAreArrays) {
    // Each record carries its three fields under two spellings, such as sequenceNum and sequence,
    // and both must hold the same value. A change to one spelling has to be made to the other too.
    EXPECT_EQ(json({"--json", "SB_getSortedCsbList", job}),
              Json::parse(R"({"result": 1, "csbList": [
                  {"sequenceNum": 1, "fileType": "", "fileName": "a.ps",
                   "sequence": 1, "file_type": "", "file_name": "a.ps"},
                  {"sequenceNum": 2, "fileType": "pdf", "fileName": "b.pdf",
                   "sequence": 2, "file_type": "pdf", "file_name": "b.pdf"}]})"));
    // The flat list as the export fills it, and the same as pairs.
    EXPECT_EQ(json({"--json", "SJP_GetAllValues", profiles, "MAIL1"}),
              Json::parse(R"({"result": true, "namesAndValues":
                  ["InternalName", "MAIL1", "Category", "mail", "Subject", "a=b; c"],
                  "pairs": [["InternalName", "MAIL1"], ["Category", "mail"], ["Subject", "a=b; c"]]})"));
    // Destinations are listed by internal name. SHOP1 comes last, which the failing
    // SJP_NextDestination call in the next test relies on.
    EXPECT_EQ(json({"--json", "SJP_GetAllDestinations", profiles}),
              Json::parse(R"({"result": 1, "destinations": ["FOLDER1", "MAIL1", "SHOP1"]})"));
}

TEST_F(JsonTest, FailuresStillPrintTheObject) {
    // A negative result of the export stays in the object as it is, while the process ends with 1:
    // here result is -3 and the status is 1.
    EXPECT_EQ(json({"--json", "DIR_removeDevice", path("missing.xml"), "D1"}, 1),
              Json::parse(R"({"result": -3})"));
    // valueOut tells the false results apart: " ", empty, or left alone (null).
    EXPECT_EQ(json({"--json", "SJP_GetValueFromFile", profiles, "MAIL1", "Nope"}, 1)["valueOut"],
              " ");
    EXPECT_EQ(json({"--json", "SJP_GetValueFromFile", profiles, "NOBODY", "Nope"}, 1)["valueOut"],
              "");
    // Here the file itself is missing, unlike the two calls above, which read an existing profiles
    // file.
    EXPECT_TRUE(
        json({"--json", "SJP_GetValueFromFile", path("missing.xml"), "A", "B"}, 1)["valueOut"]
            .is_null());
    // SHOP1 is the last destination, so there is no next name to give: both text outputs are null,
    // yet status is still filled in, with 55.
    EXPECT_EQ(json({"--json", "SJP_NextDestination", profiles, "SHOP1", "0"}, 1),
              Json::parse(R"({"result": false, "nextInternalName": null, "status": 55,
                              "valueOut": null})"));
    EXPECT_EQ(json({"--json", "SB_getFilegivenType", "pdf", "--from", job}, 1),
              Json::parse(R"({"result": -5, "fileName": ""})"));
}

// Every outcome of the tool is one object; each kind of outcome has one
// shape: "result" and "message" first, "exitStatus" (the tool's status) last.
TEST_F(JsonTest, EveryOutcomeIsOneObjectOfItsKindsShape) {
    using Keys = std::vector<std::string>;
    // kind is more than a label for failure messages: the loop compares it with fixed strings to
    // pick the special cases, so renaming a row here means changing those strings too.
    struct Row {
        const char* kind;
        std::vector<std::string> arguments;
        int status;
        Keys keys;  // every key, in order; for a shown tree the first two
    };
    const std::string missing = path("missing.xml");
    const std::string version = std::string(ZEVXMLUL_FIXTURES) + "/version.xml";
    // The rows leave out --json, which the loop puts in front. They cover all four statuses used
    // here: 0 for success, 1 for a failed result, 2 for a wrong command line (DIR_getVersion
    // without its file) and 3 when the library raises an error, as for "not a name", whose spaces
    // no XML element name may contain.
    const std::vector<Row> rows = {
        {"export result",
         {"DIR_getVersion", version},
         0,
         {"result", "message", "versionOut", "exitStatus"}},
        {"export failure",
         {"DIR_removeDevice", missing, "D1"},
         1,
         {"result", "message", "failure", "exitStatus"}},
        {"library raised",
         {"SJP_ModifyXMLFile", profiles, "MAIL1", "not a name", "x"},
         3,
         {"result", "message", "hresult", "error", "failure", "exitStatus"}},
        {"usage error",
         {"DIR_getVersion"},
         2,
         {"result", "message", "usage", "failure", "exitStatus"}},
        {"step failure",
         {"SB_sortListBySequenceNum", "--from", missing},
         1,
         {"result", "message", "failure", "exitStatus"}},
        {"shown tree", {"show", job}, 0, {"result", "message"}},
        {"show failure", {"show", missing}, 1, {"result", "message", "failure", "exitStatus"}},
        {"walk", {"walk", profiles}, 0, {"result", "message", "profiles", "status", "exitStatus"}},
        {"walk failure",
         {"walk", missing},
         1,
         {"result", "message", "profiles", "status", "failure", "exitStatus"}},
        {"help", {"help", "walk"}, 0, {"result", "message", "help", "exitStatus"}},
        {"version", {"--version"}, 0, {"result", "message", "tool", "library", "exitStatus"}},
    };
    // The list is compared whole and in order, so a failure object must carry all eight keys
    // whatever the kind of failure, even where a field such as line has nothing to point at.
    const Keys failureKeys{"kind",   "message", "file",    "line",
                           "column", "reason",  "hresult", "function"};
    for (const Row& row : rows) {
        std::vector<std::string> arguments{"--json"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.status, row.status) << row.kind << "\n" << result;
        const Json object = result.json();
        Keys keys = keysOf(object);
        // A shown tree has further keys that depend on the document, so only its first two are
        // compared. The last key must be looked at before resize cuts the list, since afterwards
        // back() would be "message".
        if (std::string(row.kind) == "shown tree") {
            EXPECT_EQ(keys.back(), "exitStatus") << row.kind;
            keys.resize(2);
        }
        EXPECT_EQ(keys, row.keys) << row.kind << "\n" << result;
        EXPECT_EQ(object.value("exitStatus", -1), row.status) << row.kind;
        // The result must be a boolean or a number for every kind except the three named here, and
        // for those three it must be neither. A new row whose outcome has no such result has to be
        // added to this condition.
        EXPECT_EQ(object["result"].is_boolean() || object["result"].is_number(),
                  std::string(row.kind) != "library raised" &&
                      std::string(row.kind) != "usage error" &&
                      std::string(row.kind) != "step failure")
            << row.kind;
        // Whether the failure object belongs there was settled by the key comparison above; this
        // part looks only inside it.
        if (object.contains("failure")) {
            EXPECT_EQ(keysOf(object["failure"]), failureKeys) << row.kind;
            EXPECT_EQ(object["failure"]["reason"], object["failure"]["message"]) << row.kind;
        }
    }
}

TEST_F(JsonTest, DocumentsAreStringsAndAVoidExportHasANullResult) {
    const Json loaded = json({"--json", "SJP_LoadXMLFile", profiles});
    // A void export has nothing to return, so the null result says nothing about success. The exit
    // status checked in json() does, and the loaded document arrives in cursorOut.
    EXPECT_TRUE(loaded["result"].is_null());
    // get<std::string>() throws for any other JSON type, so this also checks that the document is
    // given as one string and not as a nested object.
    EXPECT_NE(loaded["cursorOut"].get<std::string>().find("<InternalName>MAIL1</InternalName>"),
              std::string::npos);
    EXPECT_TRUE(json({"--json", "SJP_LoadXMLFile", path("missing.xml")}, 1)["cursorOut"].is_null());

    // This export is run on the print list made in SetUp, and the element looked for is the one
    // added there with sequence 2 and type pdf. The quotes inside it are plain again because the
    // JSON string has been parsed.
    const Json code = json({"--json", "DIR_getXMLCode", job});
    EXPECT_EQ(code["result"], 1);
    EXPECT_NE(
        code["cursor"].get<std::string>().find("<file sequence=\"2\" type=\"pdf\">b.pdf</file>"),
        std::string::npos);
}

TEST_F(JsonTest, EveryResultCarriesItsMessage) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* exportName;
        const char* outcome;  // the outcome whose text is the message
    };
    // Where the result alone does not settle the meaning, the outcome names the status as well:
    // SJP_NextDestination after SHOP1 is looked up as "false, status 55", not as "false".
    const std::vector<Case> cases = {
        {{"--json", "DIR_createVersionAndDevices", path("new.xml")},
         0,
         "DIR_createVersionAndDevices",
         "1"},
        {{"--json", "DIR_removeDevice", path("missing.xml"), "D1"}, 1, "DIR_removeDevice", "-3"},
        {{"--json", "PM_GetFileList", job}, 0, "PM_GetFileList", "true"},
        {{"--json", "SB_getSortedCsbList", path("missing.xml")}, 1, "SB_getSortedCsbList", "-5"},
        {{"--json", "SJP_NextDestination", profiles, "SHOP1", "0"},
         1,
         "SJP_NextDestination",
         "false, status 55"},
    };
    for (const Case& entry : cases) {
        // The test calls run() directly because json() would erase the message that is being
        // checked.
        const ToolRun result = run(entry.arguments);
        EXPECT_EQ(result.status, entry.status) << result;
        const Json object = result.json();
        std::size_t count = 0;
        // The expected text comes from the library's own table, so rewording a meaning there needs
        // no change here. The outcome must match an entry's string exactly.
        const ResultMeaning* meanings = ResultMeanings(entry.exportName, &count);
        std::string expected;
        for (std::size_t i = 0; i < count; ++i)
            if (std::string(meanings[i].outcome) == entry.outcome) expected = meanings[i].text;
        // An outcome that is not in the table would leave expected empty, and a missing message
        // also reads as empty through the default below; without this check the two would match.
        ASSERT_FALSE(expected.empty()) << entry.exportName << " " << entry.outcome;
        EXPECT_EQ(object.value("message", ""), expected) << result;
        EXPECT_EQ(keysOf(object).at(1), "message") << "the message stands beside the result";
    }

    // walk is a command and not an export, so its messages are written out here. When it stops
    // early, the message names the export call that ended it with its result and status.
    const Json walked = run({"--json", "walk", path("missing.xml")}).json();
    EXPECT_EQ(walked.value("message", ""),
              "SJP_NextDestination: result false, status 33: the file did not load");
    EXPECT_EQ(run({"--json", "walk", profiles}).json().value("message", ""),
              "every profile was reached");
}

TEST_F(JsonTest, CompactPutsTheSameObjectOnOneLine) {
    // The first element spells out its type because a list of bare braces gives the compiler
    // nothing to deduce the element type from; the other three then convert to it.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"SB_getSortedCsbList", job},
          {"walk", profiles, "Category"},
          {"show", job},
          {"SJP_GetAllValues", profiles, "MAIL1"}}) {
        std::vector<std::string> pretty{"--json"};
        pretty.insert(pretty.end(), arguments.begin(), arguments.end());
        std::vector<std::string> compact = pretty;
        compact.push_back("--compact");
        const ToolRun indented = run(pretty);
        const ToolRun oneLine = run(compact);
        EXPECT_EQ(oneLine.status, 0) << oneLine;
        // Both texts are parsed before they are compared, so only the layout may differ between
        // them.
        EXPECT_EQ(oneLine.json(), indented.json()) << oneLine;
        // The first newline must also be the last character: in an output of 10 characters it has
        // to be at index 9. A newline anywhere earlier, or none at the end, fails.
        EXPECT_EQ(oneLine.out.find('\n'), oneLine.out.size() - 1) << oneLine;
        // The plain form must really be indented by two spaces, otherwise the test would pass even
        // if --compact changed nothing.
        EXPECT_NE(indented.out.find("\n  "), std::string::npos) << indented;
    }
}

}  // namespace
}  // namespace zevxmlul::test
