// The meanings table: every export has one, its entries agree with the values
// they describe, and lookups by value find the plain meaning.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/declared_exports.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// Exports returning bool, and the one returning nothing.
const std::set<std::string> kFlagExports = {
    "PM_AddParameter",
    "PM_AddFiles",
    "PM_GetFileList",
    "SJP_ConvertsSJPtoXML",
    "SJP_AddNewProfile2NewXMLFile",
    "SJP_GetValueFromFile",
    "SJP_GetValue",
    "SJP_GetAllValues",
    "SJP_NextDestination",
};
// The one export returning a handle.
const char* const kHandleExport = "SJP_LoadXMLFile";

// Every other export returns a result code.
std::vector<std::string> codeExports() {
    // Built by subtraction: an export newly declared in the headers is treated as returning a code
    // until it is added to kFlagExports or made the handle export.
    std::vector<std::string> names;
    for (const std::string& name : declaredExports())
        if (kFlagExports.count(name) == 0 && name != kHandleExport) names.push_back(name);
    return names;
}

TEST(ResultTexts, EveryExportTheHeadersDeclareHasItsMeanings) {
    for (const std::string& name : declaredExports()) {
        std::size_t count = 0;
        EXPECT_NE(ResultMeanings(name.c_str(), &count), nullptr) << name;
        EXPECT_GT(count, 0u) << name;
    }
    // The opposite direction: a name kept in these lists after its export was renamed would no
    // longer be declared and fails here.
    for (const std::string& name : kFlagExports)
        EXPECT_EQ(declaredExports().count(name), 1u) << name;
    EXPECT_EQ(declaredExports().count(kHandleExport), 1u);
}

TEST(ResultTexts, EveryCodeOutcomeIsWrittenAsItsValue) {
    for (const std::string& exportName : codeExports()) {
        const char* name = exportName.c_str();
        SCOPED_TRACE(name);
        std::size_t count = 0;
        const ResultMeaning* meanings = ResultMeanings(name, &count);
        ASSERT_NE(meanings, nullptr);
        ASSERT_GT(count, 0u);
        for (std::size_t i = 0; i < count; ++i) {
            // The outcome is the decimal form of the value, so a result of 1 must be listed as
            // "1".
            EXPECT_EQ(meanings[i].outcome, std::to_string(meanings[i].result));
            // Looking the value up must lead back to the same text, so two entries of one export
            // cannot share a value and differ in wording.
            EXPECT_STREQ(ResultText(name, meanings[i].result), meanings[i].text);
            EXPECT_GT(std::strlen(meanings[i].text), 0u);
        }
    }
}

TEST(ResultTexts, FlagOutcomesStartWithTrueOrFalseAndThePlainOneComesFirst) {
    for (const std::string& exportName : kFlagExports) {
        const char* name = exportName.c_str();
        SCOPED_TRACE(name);
        std::size_t count = 0;
        const ResultMeaning* meanings = ResultMeanings(name, &count);
        ASSERT_NE(meanings, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string outcome = meanings[i].outcome;
            // Searching backwards from position 0 matches at the start only, which makes this a
            // prefix test: an outcome may go on after "true" or "false".
            EXPECT_EQ(outcome.rfind(meanings[i].result ? "true" : "false", 0), 0u) << outcome;
        }
        // A lookup by value cannot tell refined outcomes apart, so it must give the first entry,
        // the plain true.
        EXPECT_STREQ(ResultText(name, 1), meanings[0].text);
        ASSERT_NE(ResultText(name, 0), nullptr);
        // The second entry has to be exactly "false"; longer outcomes that merely begin with it
        // must stand further down.
        EXPECT_STREQ(ResultMeanings(name, &count)[1].outcome, "false")
            << "the plain false, which ResultText gives, comes before the refined ones";
    }
}

TEST(ResultTexts, TheTextOfAResultIsTheOneForThatExport) {
    struct Case {
        const char* name;
        int result;
        const char* words;
    };
    // SB_RESULT_NOT_LOADED appears with two exports and two different texts, so a lookup by value
    // alone would fail here.
    const Case cases[] = {
        {"SB_getFilegivenSeq", SB_RESULT_NO_FILE_NAME, "no record with that sequence number"},
        {"SB_getFilegivenSeq", SB_RESULT_EMPTY_LIST, "the list is empty"},
        {"SB_getFilegivenType", SB_RESULT_NOT_LOADED, "does not look records up by file type"},
        {"SB_getSortedCsbList", SB_RESULT_NOT_LOADED, "the print list did not load"},
        {"DIR_removeService", DIR_RESULT_NO_SUCH_SERVICE, "no service with that identifier"},
        {"DIR_createDevice", DIR_RESULT_FILE_NOT_LOADED, "nothing was written"},
        {"SJP_ModifyXMLFile", SJP_RESULT_NO_SUCH_PROFILE, "no profile has that InternalName"},
        {"SJP_AddNewProfile", SJP_RESULT_NOT_LOADED, "did not load"},
        {"SJP_GetAllDestinationsFromFile", SJP_RESULT_LIST_NOT_LOADED, "did not load"},
        {"SJP_NextDestination", 0, "SJP_STATUS_LAST (55) the walk is over"},
        {"SJP_LoadXMLFile", 0, "did not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* text = ResultText(c.name, c.result);
        ASSERT_NE(text, nullptr);
        // Only a characteristic part is compared, which leaves the rest of the wording free to
        // change.
        EXPECT_NE(std::string(text).find(c.words), std::string::npos) << text;
    }
}

TEST(ResultTexts, UnknownExportsAndValuesHaveNoText) {
    EXPECT_EQ(ResultText(nullptr, 1), nullptr);
    EXPECT_EQ(ResultText("DIR_nothing", 1), nullptr);
    EXPECT_EQ(ResultText("dir_createdevice", 1), nullptr) << "names are matched exactly";
    EXPECT_EQ(ResultText("DIR_createDevice", -4), nullptr);
    // The value is a known result, but this export has no entry for it, so no text is borrowed
    // from another export.
    EXPECT_EQ(ResultText("SB_getFilegivenType", SB_RESULT_SUCCESS), nullptr);

    // Starts at 7 so that the zero checked below must have been written by the call for the
    // unknown name.
    std::size_t count = 7;
    EXPECT_EQ(ResultMeanings("DIR_nothing", &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ResultMeanings(nullptr, nullptr), nullptr);
    EXPECT_NE(ResultMeanings("PM_AddFiles", nullptr), nullptr) << "the count may be left out";
}

}  // namespace
}  // namespace zevxmlul::test
