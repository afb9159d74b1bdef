// --json: one object, the result first, then every output by its name.

#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

class JsonTest : public ToolTest {
protected:
    void SetUp() override {
        copyFixture("profiles.sjp");
        ASSERT_EQ(run({"SJP_ConvertsSJPtoXML", path("profiles.sjp"), profiles}).status, 0);
        ASSERT_EQ(run({"PM_AddFiles", job, "b.pdf", "--sequence", "2", "--type", "pdf"}).status, 0);
        ASSERT_EQ(run({"PM_AddFiles", job, "a.ps", "--sequence", "1"}).status, 0);
    }

    Json json(const std::vector<std::string>& arguments, int status = 0) const {
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.status, status) << result;
        return result.json();
    }

    const std::string profiles = path("profiles.xml");
    const std::string job = path("job.xml");
};

TEST_F(JsonTest, ResultComesFirstThenTheOutputsByName) {
    EXPECT_EQ(json({"--json", "DIR_getVersion", std::string(ZEVXMLUL_FIXTURES) + "/version.xml"}),
              Json::parse(R"({"result": 1, "versionOut": "3"})"));
    // --json may also follow the export and its arguments.
    EXPECT_EQ(json({"PM_GetFileList", job, "--json"}),
              Json::parse(R"({"result": true, "fileNames": ["b.pdf", "a.ps"]})"));
    EXPECT_EQ(json({"--json", "DIR_createVersionAndDevices", path("new.xml")}),
              Json::parse(R"({"result": 1})"));

    const Json step = json({"--json", "SJP_NextDestination", profiles, "", "44", "Category"});
    EXPECT_EQ(keysOf(step), (std::vector<std::string>{"result", "nextInternalName", "status", "valueOut"}));
    EXPECT_EQ(step, Json::parse(R"({"result": true, "nextInternalName": "FOLDER1", "status": 44,
                                    "valueOut": "archive"})"));
}

TEST_F(JsonTest, RecordsAndListsAreArrays) {
    EXPECT_EQ(json({"--json", "SB_getSortedCsbList", job}),
              Json::parse(R"({"result": 1, "csbList": [
                  {"sequenceNum": 1, "fileType": "", "fileName": "a.ps"},
                  {"sequenceNum": 2, "fileType": "pdf", "fileName": "b.pdf"}]})"));
    EXPECT_EQ(json({"--json", "SJP_GetAllValues", profiles, "MAIL1"}),
              Json::parse(R"({"result": true, "namesAndValues":
                  ["InternalName", "MAIL1", "Category", "mail", "Subject", "a=b; c"]})"));
    EXPECT_EQ(json({"--json", "SJP_GetAllDestinations", profiles}),
              Json::parse(R"({"result": 1, "destinations": ["FOLDER1", "MAIL1", "SHOP1"]})"));
}

TEST_F(JsonTest, FailuresStillPrintTheObject) {
    EXPECT_EQ(json({"--json", "DIR_removeDevice", path("missing.xml"), "D1"}, 1),
              Json::parse(R"({"result": -3})"));
    // valueOut tells the false results apart: " ", empty, or left alone (null).
    EXPECT_EQ(json({"--json", "SJP_GetValueFromFile", profiles, "MAIL1", "Nope"}, 1)["valueOut"], " ");
    EXPECT_EQ(json({"--json", "SJP_GetValueFromFile", profiles, "NOBODY", "Nope"}, 1)["valueOut"], "");
    EXPECT_TRUE(json({"--json", "SJP_GetValueFromFile", path("missing.xml"), "A", "B"}, 1)["valueOut"]
                    .is_null());
    EXPECT_EQ(json({"--json", "SJP_NextDestination", profiles, "SHOP1", "0"}, 1),
              Json::parse(R"({"result": false, "nextInternalName": null, "status": 55,
                              "valueOut": null})"));
    EXPECT_EQ(json({"--json", "SB_getFilegivenType", "pdf", "--from", job}, 1),
              Json::parse(R"({"result": -5, "fileName": ""})"));
}

TEST_F(JsonTest, DocumentsAreStringsAndAVoidExportHasANullResult) {
    const Json loaded = json({"--json", "SJP_LoadXMLFile", profiles});
    EXPECT_TRUE(loaded["result"].is_null());
    EXPECT_NE(loaded["cursorOut"].get<std::string>().find("<InternalName>MAIL1</InternalName>"),
              std::string::npos);
    EXPECT_TRUE(json({"--json", "SJP_LoadXMLFile", path("missing.xml")}, 1)["cursorOut"].is_null());

    const Json code = json({"--json", "DIR_getXMLCode", job});
    EXPECT_EQ(code["result"], 1);
    EXPECT_NE(code["cursor"].get<std::string>().find("<file sequence=\"2\" type=\"pdf\">b.pdf</file>"),
              std::string::npos);
}

}  // namespace
}  // namespace zevxmlul::test
