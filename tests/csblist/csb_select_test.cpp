// Selecting records by file type, sorting the selection, and grouping a list
// by file type.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "records.h"

namespace zevxmlul::test {
namespace {

// Two records of type "ps" share number 1, so the order of ties is visible, and "PS" differs from
// "ps" in case only. The tests work on copies and compare them with this list afterwards to show
// that selecting leaves its source alone.
const CsbFileList kMixed = {
    record("a.ps", 3, "ps"), record("b.pdf", 2, "pdf"), record("c.ps", 1, "ps"),
    record("d.PS", 0, "PS"), record("e.ps", 1, "ps"),
};

TEST(SB_listFilesOfType, AppendsCopiesOfTheMatchesInListOrder) {
    CsbFileList source = kMixed;
    // The record already in the target shows that matches are appended after what it holds rather
    // than replacing it.
    CsbFileList target = {record("kept", 9, "x")};

    EXPECT_EQ(SB_listFilesOfType(source, "ps", target), SB_RESULT_SUCCESS);
    EXPECT_EQ(describe(target), "kept:9:x a.ps:3:ps c.ps:1:ps e.ps:1:ps");
    EXPECT_EQ(describe(source), describe(kMixed));

    // Index 1 is the first match, since index 0 is the record held before. Renaming it must leave
    // the source record as it was.
    target[1].SetFileName("changed");
    EXPECT_EQ(source[0].GetFileName(), "a.ps");
}

TEST(SB_listFilesOfType, TypesCompareExactly) {
    // No type in the list equals any of these, so case, prefixes and trailing spaces all count.
    // Finding nothing is still success as long as the source has records.
    for (const char* type : {"Ps", "p", "ps ", "", "none"}) {
        CsbFileList source = kMixed;
        CsbFileList target;
        EXPECT_EQ(SB_listFilesOfType(source, type, target), SB_RESULT_SUCCESS) << type;
        EXPECT_TRUE(target.empty()) << type;
    }
    // An empty type is an ordinary value to match, not a wildcard: it picks the record whose type
    // is empty and passes over the one of type "t".
    CsbFileList source = {record("untyped"), record("typed", 0, "t")};
    CsbFileList target;
    EXPECT_EQ(SB_listFilesOfType(source, "", target), SB_RESULT_SUCCESS);
    EXPECT_EQ(namesOf(target), "untyped");
}

// Unlike a search without matches, a source without records returns its own code, and the target
// keeps what it had.
TEST(SB_listFilesOfType, EmptySourceIsRefused) {
    CsbFileList source;
    CsbFileList target = {record("kept")};
    EXPECT_EQ(SB_listFilesOfType(source, "ps", target), SB_RESULT_EMPTY_LIST);
    EXPECT_EQ(namesOf(target), "kept");
}

TEST(SB_sortListOfFileType, SortsTheSelectionWithWhatTheTargetHeld) {
    CsbFileList source = kMixed;
    CsbFileList target = {record("held", 2, "pdf")};

    // Gap 2 moves c before held and e before a, giving c:1 e:1 held:2 a:3. Gap 1 then finds
    // nothing to move, so c and e stay in list order.
    EXPECT_EQ(SB_sortListOfFileType(source, "ps", target), SB_RESULT_SUCCESS);
    // Gaps 2, 1 over held:2 a:3 c:1 e:1.
    EXPECT_EQ(describe(target), "c.ps:1:ps e.ps:1:ps held:2:pdf a.ps:3:ps");
    EXPECT_EQ(describe(source), describe(kMixed));
}

TEST(SB_sortListOfFileType, RefusesOnlyWhenTheTargetEndsEmpty) {
    CsbFileList source = kMixed;
    CsbFileList target;
    // The source has records but none match, so nothing is appended and the sort is left with an
    // empty target.
    EXPECT_EQ(SB_sortListOfFileType(source, "none", target), SB_RESULT_EMPTY_LIST);
    EXPECT_TRUE(target.empty());

    CsbFileList emptySource;
    EXPECT_EQ(SB_sortListOfFileType(emptySource, "ps", target), SB_RESULT_EMPTY_LIST);

    // Nothing to select from, but records to sort.
    target = {record("b", 2), record("a", 1)};
    // The empty source does not decide the result here: the two records already in the target are
    // sorted and the call succeeds.
    EXPECT_EQ(SB_sortListOfFileType(emptySource, "ps", target), SB_RESULT_SUCCESS);
    EXPECT_EQ(namesOf(target), "a b");
}

TEST(SB_sortListByFileTypeAndSequenceNum, GroupsInOrdinalTypeOrder) {
    struct Case {
        const char* what;
        CsbFileList input;
        const char* grouped;
    };
    // Types order by unsigned byte value, so "B" (0x42) comes before "a" (0x61), and the byte 0xC3
    // comes after every ASCII letter.
    const Case cases[] = {
        {"empty list", {}, ""},
        {"capitals before small letters",
         {record("1", 0, "B"), record("2", 0, "a"), record("3", 0, "A")},
         "3:0:A 1:0:B 2:0:a"},
        {"empty type first, then by bytes",
         {record("1", 0, "b"), record("2", 0, ""), record("3", 0, "ab"), record("4", 0, "a"),
          record("5", 0, "\xc3\xa9")},
         "2:0: 4:0:a 3:0:ab 1:0:b 5:0:\xc3\xa9"},
        // Each group is Shell-sorted alone, its records taken in list order:
        // X holds A B C D numbered 2 1 1 0, which end as D C B A.
        {"groups sorted on their own",
         {record("A", 2, "X"), record("y1", 5, "Y"), record("B", 1, "X"), record("C", 1, "X"),
          record("y2", 3, "Y"), record("D", 0, "X")},
         "D:0:X C:1:X B:1:X A:2:X y2:3:Y y1:5:Y"},
    };
    for (const Case& c : cases) {
        // The sort rewrites its argument, so each case works on a copy of its input.
        CsbFileList list = c.input;
        EXPECT_EQ(SB_sortListByFileTypeAndSequenceNum(list), SB_RESULT_SUCCESS) << c.what;
        EXPECT_EQ(describe(list), c.grouped) << c.what;
    }
}

// The grouped sort gives what sorting each type's selection on its own and
// joining the groups in type order gives.
TEST(SB_sortListByFileTypeAndSequenceNum, MatchesTheSortOfEachTypeJoined) {
    // Since 7 and 5 share no factor, the 500 records spread evenly, 100 to a type. The numbers run
    // from -8 to 8, only 17 values, so each group holds many ties and their order is checked as
    // well.
    const char* const types[] = {"pdf", "", "PS", "ps", "txt"};
    CsbFileList list;
    for (int i = 0; i < 500; ++i)
        list.push_back(record(std::to_string(i), (i * 31) % 17 - 8, types[(i * 7) % 5]));

    // Only the keys matter: the subscript inserts each type once, and iterating the map yields
    // them in ascending order, which is the order the groups must be joined in.
    std::map<CString, int> distinct;
    for (const CsbFile& file : list) distinct[file.GetFileType()];
    CsbFileList expected;
    for (const auto& type : distinct) {
        CsbFileList group;
        // The selections must be taken while the list is still in its original order, because that
        // order decides how ties fall. The grouped sort therefore runs only after this loop.
        ASSERT_EQ(SB_sortListOfFileType(list, type.first, group), SB_RESULT_SUCCESS);
        expected.insert(expected.end(), group.begin(), group.end());
    }

    EXPECT_EQ(SB_sortListByFileTypeAndSequenceNum(list), SB_RESULT_SUCCESS);
    EXPECT_EQ(describe(list), describe(expected));
}

}  // namespace
}  // namespace zevxmlul::test
