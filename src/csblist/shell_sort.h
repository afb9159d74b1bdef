#pragma once

#include <cstddef>
#include <vector>

#include "zevxmlul/csblist.h"

namespace zevxmlul::csblist {

// The gap that follows `gap`: 1 after 2, otherwise gap / 2.2 computed in
// double precision and truncated toward zero. A result of 0 ends the sort.
std::size_t NextShellGap(std::size_t gap);

// Every gap that sorting `count` records passes through, first to last.
std::vector<std::size_t> ShellSortGaps(std::size_t count);

// Sorts count records from `records` on, ascending by sequenceNum, moving
// whole records. Not stable: where equal numbers end up is fixed by the gap
// sequence and the strict comparison, and callers rely on exactly that order.
void ShellSortBySequence(CsbFile* records, std::size_t count);

}  // namespace zevxmlul::csblist
