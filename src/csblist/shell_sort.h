#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zevxmlul/csblist.h"

namespace zevxmlul::csblist {

// A record's sort key and the position it came from. The sort runs on these
// small keys rather than on the records: its moves depend on the keys alone,
// so the order is the same as sorting the records themselves, at a fraction
// of the memory traffic.
struct SequenceKey {
    std::int32_t sequenceNum;
    std::size_t position;
};

// The gap that follows `gap`: 1 after 2, otherwise gap / 2.2 computed in
// double precision and truncated toward zero. A result of 0 ends the sort.
std::size_t NextShellGap(std::size_t gap);

// Every gap that sorting `count` records passes through, first to last.
std::vector<std::size_t> ShellSortGaps(std::size_t count);

// Shell-sorts count keys ascending by sequenceNum: gapped insertion passes
// with a strict comparison. Not stable: where equal numbers end up is fixed
// by the gap sequence, and callers rely on exactly that order.
void ShellSortKeys(SequenceKey* keys, std::size_t count);

// Reorders records so that the one at index k is the one that stood at
// order[k].position. `order` must name every position once; it is used up.
void ArrangeRecords(CsbFile* records, std::vector<SequenceKey>& order) noexcept;

// Sorts count records from `records` on by sequence number, as
// ShellSortKeys orders their keys. Whole records move. Raises only
// std::bad_alloc, before any record has moved.
void ShellSortBySequence(CsbFile* records, std::size_t count);

}  // namespace zevxmlul::csblist
