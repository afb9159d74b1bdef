// The Shell sort by sequence number: its gap sequence and the exact order it
// leaves equal sequence numbers in.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "csblist/shell_sort.h"
#include "records.h"

namespace zevxmlul::test {
namespace {

using Gaps = std::vector<std::size_t>;

// The rows fit a first gap of half the count, each later one being the last divided by 2.2 and
// rounded down: 100 gives 50, 22, 10, 4, 1. Counts below 2 need no pass. The gaps fix where equal
// numbers end up, so changing them changes results even though the list would still be sorted.
TEST(ShellSortGaps, FollowTheGapRule) {
    struct Case {
        std::vector<std::size_t> counts;
        Gaps gaps;
    };
    const Case cases[] = {
        {{0, 1}, {}},
        {{2, 3}, {1}},
        {{4, 5}, {2, 1}},
        {{6, 7}, {3, 1}},
        {{8, 9}, {4, 1}},
        {{10, 11}, {5, 2, 1}},
        {{20}, {10, 4, 1}},
        {{22, 23}, {11, 5, 2, 1}},
        {{44, 45}, {22, 10, 4, 1}},
        {{66, 67}, {33, 14, 6, 2, 1}},
        {{100}, {50, 22, 10, 4, 1}},
        {{110, 111}, {55, 24, 10, 4, 1}},
        {{1000}, {500, 227, 103, 46, 20, 9, 4, 1}},
    };
    // An even count and the odd one after it share a row because halving rounds down: 10 and 11
    // both start at 5.
    for (const Case& c : cases)
        for (const std::size_t count : c.counts)
            EXPECT_EQ(csblist::ShellSortGaps(count), c.gaps) << "n = " << count;
}

// The quotient is taken in double precision: at some multiples of 11 it
// falls just below the whole number that exact arithmetic would give.
TEST(ShellSortGaps, NextGapAtTheEdges) {
    struct Case {
        std::size_t gap;
        std::size_t next;
    };
    // Gap 2 must lead to 1 although 2 / 2.2 is below 1, since the final pass with gap 1 is what
    // guarantees order; gap 1 leads to 0, the end. Gap 33 gives 14, not 15, and 110 gives 49, not
    // 50, while 22 and 44 come out whole. Integer arithmetic would alter these gaps and with them
    // the order of ties.
    const Case cases[] = {
        {1, 0},   {2, 1},   {3, 1},   {4, 1},   {5, 2},    {11, 5},
        {22, 10}, {33, 14}, {44, 20}, {55, 24}, {110, 49},
    };
    for (const Case& c : cases) EXPECT_EQ(csblist::NextShellGap(c.gap), c.next) << "gap " << c.gap;
}

TEST(SB_sortListBySequenceNum, EmptyListIsRefused) {
    CsbFileList list;
    EXPECT_EQ(SB_sortListBySequenceNum(list), SB_RESULT_EMPTY_LIST);
    EXPECT_TRUE(list.empty());
}

TEST(SB_sortListBySequenceNum, OrdersEqualNumbersAsTheGapsLeaveThem) {
    struct Case {
        const char* what;
        CsbFileList input;
        const char* sorted;
    };
    // In "A B C D", gap 2 gives C D A B and gap 1 turns that into D C B A, reversing the tie of B
    // and C. In "a b c d", gap 2 moves nothing and gap 1 keeps both ties in order. The extreme
    // values rule out comparing by subtraction, which would overflow. The colon at the end of many
    // expected records is followed by an empty type.
    const Case cases[] = {
        {"one record", {record("a", 5, "t")}, "a:5:t"},
        {"two records", {record("a", 1), record("b", 0)}, "b:0: a:1:"},
        // Gaps 2 then 1: the two records numbered 1 swap places.
        {"A B C D",
         {record("A", 2), record("B", 1), record("C", 1), record("D", 0)},
         "D:0: C:1: B:1: A:2:"},
        {"a b c d",
         {record("a", 1), record("b", 0), record("c", 1), record("d", 0)},
         "b:0: d:0: a:1: c:1:"},
        {"negative numbers first",
         {record("z", 0), record("m", -1), record("min", INT32_MIN), record("max", INT32_MAX),
          record("p", 1)},
         "min:-2147483648: m:-1: z:0: p:1: max:2147483647:"},
        {"whole records move",
         {record("x.ps", 3, "ps"), record("y.pdf", 1, "pdf"), record("z.txt", 2, "txt")},
         "y.pdf:1:pdf z.txt:2:txt x.ps:3:ps"},
        {"already sorted with ties stays",
         {record("a", 1), record("b", 1), record("c", 2), record("d", 2)},
         "a:1: b:1: c:2: d:2:"},
    };
    for (const Case& c : cases) {
        CsbFileList list = c.input;
        EXPECT_EQ(SB_sortListBySequenceNum(list), SB_RESULT_SUCCESS) << c.what;
        EXPECT_EQ(describe(list), c.sorted) << c.what;
    }
}

// The sort moves small keys and places the records afterwards; the order of
// ties must still be that of the gapped insertion passes carried out on the
// records themselves, as written out here with the gaps from the table.
CsbFileList sortedRecordByRecord(CsbFileList list) {
    // Each gap gets a full insertion pass over the list before the next smaller one starts.
    for (const std::size_t gap : csblist::ShellSortGaps(list.size())) {
        for (std::size_t i = gap; i < list.size(); ++i) {
            // The record is copied out because the shifts below overwrite its slot.
            const CsbFile scratch = list[i];
            std::size_t j = i;
            // Testing j >= gap first keeps the unsigned j - gap from wrapping around. The strict
            // comparison stops at an equal number, so a record never jumps over a tie within one
            // pass.
            for (; j >= gap && scratch.sequenceNum < list[j - gap].sequenceNum; j -= gap)
                list[j] = list[j - gap];
            list[j] = scratch;
        }
    }
    return list;
}

TEST(SB_sortListBySequenceNum, TiesEndAsTheRecordByRecordPassesLeaveThem) {
    // Every length up to 130 is tried, so first gaps from 1 to 65 occur. Two distinct numbers
    // force long runs of ties. With 1000 the second remainder changes nothing, leaving values 0 to
    // 96, which repeat only once a list is longer than 97.
    for (std::size_t count = 1; count <= 130; ++count) {
        for (const int distinct : {2, 5, 1000}) {
            CsbFileList list;
            for (std::size_t i = 0; i < count; ++i)
                list.push_back(record(std::to_string(i),
                                      static_cast<int>((i * 7919 + count) % 97) % distinct));
            // The reference takes its own copy, made before the list is sorted in place.
            const CsbFileList expected = sortedRecordByRecord(list);

            ASSERT_EQ(SB_sortListBySequenceNum(list), SB_RESULT_SUCCESS);
            ASSERT_EQ(describe(list), describe(expected))
                << count << " records, " << distinct << " numbers";
        }
    }
}

TEST(SB_sortListBySequenceNum, LongListComesOutSortedWithEveryRecordOnce) {
    CsbFileList list;
    // Each name is the record's original index, so its number can be computed again from the name
    // after the sort. The numbers run from -18 to 18, giving well over a hundred records to each.
    for (int i = 0; i < 5000; ++i) list.push_back(record(std::to_string(i), (i * 7919) % 37 - 18));
    ASSERT_EQ(SB_sortListBySequenceNum(list), SB_RESULT_SUCCESS);

    ASSERT_EQ(list.size(), 5000u);
    // With the size unchanged and names from 0 to 4999, finding no index twice also proves that
    // none is missing.
    std::vector<bool> seen(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(list[i - 1].sequenceNum, list[i].sequenceNum) << "at " << i;
        }
        const int original = std::stoi(list[i].GetFileName());
        EXPECT_EQ(list[i].sequenceNum, (original * 7919) % 37 - 18)
            << "record " << original << " lost its number";
        EXPECT_FALSE(seen[static_cast<std::size_t>(original)]) << "record " << original << " twice";
        seen[static_cast<std::size_t>(original)] = true;
    }
}

}  // namespace
}  // namespace zevxmlul::test
