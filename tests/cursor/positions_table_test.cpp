// Where every operation leaves the main and the child position, as one table
// over a document that has every kind of sibling in it.

#include <gtest/gtest.h>

#include <string>

#include "cursor_support.h"

namespace zevxmlul::test {
namespace {

// The two A elements differ by id, so a row can show which one was reached. The comment, text and
// instruction between the elements catch a search that stops on other nodes, and C holds text but
// no element to descend into.
constexpr char kDocument[] =
    R"(<R><A id="1"><A1/><A2>t</A2></A><!--c--><B/>x<A id="2"/><?pi d?><C>42</C></R>)";

// One scenario: the steps run in order, but only the last result is compared, so an earlier step
// may fail unnoticed except through its effect on the positions.
struct Row {
    const char* steps;   // run from a freshly loaded document
    const char* result;  // of the last step
    const char* where;   // main/child; "*" for a main position on a non-element
};

class PositionsTable : public testing::TestWithParam<Row> {};

// The main part of "*/X" is a node without a name of its own (the document
// node, a comment): only the child part is compared.
void expectWhere(const CXmlCursor& cursor, const std::string& expected) {
    const std::string actual = where(cursor);
    if (expected.rfind("*/", 0) == 0)
        EXPECT_EQ(actual.substr(actual.rfind('/')), expected.substr(1)) << actual;
    else
        EXPECT_EQ(actual, expected);
}

TEST_P(PositionsTable, LeavesPositionsAsStated) {
    const Row& row = GetParam();
    CXmlCursor cursor = loaded(kDocument);
    EXPECT_EQ(run(cursor, row.steps), row.result);
    expectWhere(cursor, row.where);
}

// A seek that succeeds drops the child position, while one that fails keeps both: from A#1/A1,
// "seek:B" gives "B/-" but "seek:Z" leaves "A#1/A1".
const Row kMainLevel[] = {
    {"", "true", "-/-"},
    {"seek", "true", "R/-"},
    {"seek:A", "false", "-/-"},  // only the top level is searched
    {"seek down child:A2 clear", "true", "-/-"},
    {"seek down seek:B", "true", "B/-"},
    {"seek down child:A1 seek:B", "true", "B/-"},
    {"seek down child:A1 seek:Z", "false", "A#1/A1"},
    {"seek down seek:C seek:B", "false", "C/-"},
    {"seek down seek:A", "true", "A#2/-"},
    {"seek down seek:A seek:A", "false", "A#2/-"},
    {"seek down seek:", "true", "B/-"},
    {"seek down seek:b", "false", "A#1/-"},
    {"seek down child:A2 insert:N", "true", "N/-"},
    {"seek down seek:C insert:N", "true", "N/-"},
};

// A child search without a main position first takes the root, so "child:A" alone gives "R/A#1".
// Going up turns the element just left into the child position, which is why "seek down up child"
// continues after A#1 and finds B.
const Row kChildLevel[] = {
    {"child:A", "true", "R/A#1"},
    {"child:Z", "false", "R/-"},
    {"child:A child:A", "true", "R/A#2"},
    {"child:A child:A child:A", "false", "R/A#2"},
    {"child:A child:A clearchild", "true", "R/-"},
    {"child", "true", "R/A#1"},
    {"child:A child:", "true", "R/B"},
    {"child:B child", "true", "R/A#2"},
    {"child:A child:A child", "true", "R/C"},
    {"down", "true", "A#1/-"},
    {"child:B down", "true", "B/-"},
    {"child:B down down", "false", "B/-"},
    {"child:C down down", "false", "C/-"},
    {"down down", "true", "A1/-"},
    {"down down up", "true", "A#1/A1"},
    {"seek down up", "true", "R/A#1"},
    {"seek down seek:B up", "true", "R/B"},
    {"seek down up child", "true", "R/B"},
    {"seek up", "true", "*/R"},
    {"seek up up", "false", "*/R"},
    {"seek up seek", "false", "*/R"},
    {"seek up down", "true", "R/-"},
    {"up", kRaisesPointer, "-/-"},
};

// Deleting moves the main position to the node before, or clears it if there is none. Removing B
// leaves it on the comment, so the next seek finds A#2; removing the first A clears it, so the
// next seek starts over and finds R.
const Row kEditing[] = {
    {"seek down child:A1 insertchild:N", "true", "A#1/N"},
    {"seek down insertchild:N", "true", "A#1/N"},
    {"insertchild:N", "false", "-/-"},
    {"child:B attr:k=v", "true", "R/B"},
    {"child:B childattr:k=v", "true", "R/B"},
    {"seek childattr:k=v", "false", "R/-"},
    {"attr:k=v", "false", "-/-"},
    {"child:C text:43", "true", "R/C"},
    {"child:A text:z", "false", "R/A#1"},
    {"seek text:z", kRaisesPointer, "R/-"},
    {"seek down delete", "true", "-/-"},
    {"seek down child:A1 delete", "true", "-/-"},
    {"seek down seek:B delete", "true", "*/-"},
    {"seek down seek:B delete seek", "true", "A#2/-"},
    {"seek down seek:C delete", "true", "*/-"},
    {"seek down seek:C delete seek", "false", "*/-"},
    {"seek down seek:A delete seek:A", "false", "*/-"},
    {"seek down down seek:A2 delete", "true", "A1/-"},
    {"seek down delete seek", "true", "R/-"},
    {"seek up delete", "false", "*/R"},
    {"delete", "false", "-/-"},
};

// Test names must be unique and may not contain spaces or colons. Other characters become
// underscores, which can make two rows look alike, so the index goes in front: row 10, "seek down
// seek:", becomes "10_seek_down_seek_".
std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char* c = info.param.steps; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(MainLevel, PositionsTable, testing::ValuesIn(kMainLevel), rowName);
INSTANTIATE_TEST_SUITE_P(ChildLevel, PositionsTable, testing::ValuesIn(kChildLevel), rowName);
INSTANTIATE_TEST_SUITE_P(Editing, PositionsTable, testing::ValuesIn(kEditing), rowName);

// The return values are dropped on purpose; only the positions after all six calls matter.
TEST(Positions, ReadersLeaveBothPositions) {
    CXmlCursor cursor = loaded(kDocument);
    ASSERT_EQ(run(cursor, "seek down child:A2"), "true");
    cursor.ElementName();
    cursor.ElementAttribute("id");
    cursor.ElementText();
    cursor.ChildElementName();
    cursor.ChildElementText();
    cursor.DocumentText();
    EXPECT_EQ(where(cursor), "A#1/A2");
}

TEST(Positions, LoadingClearsBothPositionsWhetherOrNotItSucceeds) {
    // The first text loads and the second does not, and the same check follows both. The positions
    // set beforehand make sure there is something to clear.
    for (const char* text : {kDocument, "<broken>"}) {
        CXmlCursor cursor = loaded(kDocument);
        ASSERT_EQ(run(cursor, "seek down child:A2"), "true");
        cursor.ReadFromText(text);
        EXPECT_EQ(where(cursor), "-/-") << text;
    }
}

}  // namespace
}  // namespace zevxmlul::test
