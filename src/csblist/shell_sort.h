#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "zevxmlul/csblist.h"

namespace zevxmlul::csblist {

// A record's sort key and the position it came from. The sort runs on these
// small keys rather than on the records: its moves depend on the keys alone,
// so the order is the same as sorting the records themselves, at a fraction
// of the memory traffic. A list whose positions fit in 32 bits is sorted with
// 32-bit positions: eight bytes a key instead of sixteen, beside records of
// more than a hundred bytes each.
template <class Position>
struct SequenceKeyOf {
    std::int32_t sequenceNum;
    Position position;
};

using SequenceKey = SequenceKeyOf<std::size_t>;
using NarrowSequenceKey = SequenceKeyOf<std::uint32_t>;

// The gap that follows `gap`: 1 after 2, otherwise gap / 2.2 computed in
// double precision and truncated toward zero. A result of 0 ends the sort.
std::size_t NextShellGap(std::size_t gap);

// Every gap that sorting `count` records passes through, first to last.
std::vector<std::size_t> ShellSortGaps(std::size_t count);

// Shell-sorts count keys ascending by sequenceNum: gapped insertion passes
// with a strict comparison (each key from `gap` on is carried back past every
// key `gap` before it with a strictly greater number). Not stable: where
// equal numbers end up is fixed by the gap sequence, and callers rely on
// exactly that order.
template <class Key>
void ShellSortKeys(Key* keys, std::size_t count) {
    for (std::size_t gap = count / 2; gap >= 1; gap = NextShellGap(gap)) {
        for (std::size_t i = gap; i < count; ++i) {
            const Key scratch = keys[i];
            std::size_t j = i;
            while (j >= gap && scratch.sequenceNum < keys[j - gap].sequenceNum) {
                keys[j] = keys[j - gap];
                j -= gap;
            }
            keys[j] = scratch;
        }
    }
}

// Reorders records so that the one at index k is the one that stood at
// order[k].position. `order` must name every position once; it is used up.
template <class Key>
void ArrangeRecords(CsbFile* records, std::vector<Key>& order) noexcept {
    using Position = decltype(Key::position);
    // Follows each cycle of the permutation once; a key whose position is
    // its own index marks a record already in place.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].position == start) continue;
        CsbFile first = std::move(records[start]);
        std::size_t target = start;
        while (order[target].position != start) {
            const std::size_t source = order[target].position;
            records[target] = std::move(records[source]);
            order[target].position = static_cast<Position>(target);
            target = source;
        }
        records[target] = std::move(first);
        order[target].position = static_cast<Position>(target);
    }
}

// Sorts count records from `records` on by sequence number, as
// ShellSortKeys orders their keys. Whole records move. Raises only
// std::bad_alloc, before any record has moved.
void ShellSortBySequence(CsbFile* records, std::size_t count);

}  // namespace zevxmlul::csblist
