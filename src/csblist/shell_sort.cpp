#include "csblist/shell_sort.h"

#include <algorithm>
#include <utility>

namespace zevxmlul::csblist {

namespace {

// One gapped insertion pass: each key from `gap` on is carried back past
// every key `gap` before it with a strictly greater sequence number.
void InsertionPass(SequenceKey* keys, std::size_t count, std::size_t gap) {
    for (std::size_t i = gap; i < count; ++i) {
        const SequenceKey scratch = keys[i];
        std::size_t j = i;
        while (j >= gap && scratch.sequenceNum < keys[j - gap].sequenceNum) {
            keys[j] = keys[j - gap];
            j -= gap;
        }
        keys[j] = scratch;
    }
}

}  // namespace

std::size_t NextShellGap(std::size_t gap) {
    // 2 / 2.2 would truncate to 0 and skip the final pass with gap 1.
    if (gap == 2) return 1;
    return static_cast<std::size_t>(static_cast<double>(gap) / 2.2);
}

std::vector<std::size_t> ShellSortGaps(std::size_t count) {
    std::vector<std::size_t> gaps;
    for (std::size_t gap = count / 2; gap >= 1; gap = NextShellGap(gap)) gaps.push_back(gap);
    return gaps;
}

void ShellSortKeys(SequenceKey* keys, std::size_t count) {
    for (std::size_t gap = count / 2; gap >= 1; gap = NextShellGap(gap))
        InsertionPass(keys, count, gap);
}

void ArrangeRecords(CsbFile* records, std::vector<SequenceKey>& order) noexcept {
    // Follows each cycle of the permutation once; a key whose position is
    // its own index marks a record already in place.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].position == start) continue;
        CsbFile first = std::move(records[start]);
        std::size_t target = start;
        while (order[target].position != start) {
            const std::size_t source = order[target].position;
            records[target] = std::move(records[source]);
            order[target].position = target;
            target = source;
        }
        records[target] = std::move(first);
        order[target].position = target;
    }
}

void ShellSortBySequence(CsbFile* records, std::size_t count) {
    std::vector<SequenceKey> order(count);
    const auto takeKeys = [&] {
        for (std::size_t i = 0; i < count; ++i) order[i] = SequenceKey{records[i].sequenceNum, i};
    };
    takeKeys();
    // Distinct numbers have one ascending order, which any sort finds: the
    // faster introsort gives the Shell sort's result. Where a number
    // repeats, the gap sequence decides where its records go.
    const auto bySequence = [](const SequenceKey& a, const SequenceKey& b) {
        return a.sequenceNum < b.sequenceNum;
    };
    std::sort(order.begin(), order.end(), bySequence);
    const auto sameSequence = [](const SequenceKey& a, const SequenceKey& b) {
        return a.sequenceNum == b.sequenceNum;
    };
    if (std::adjacent_find(order.begin(), order.end(), sameSequence) != order.end()) {
        takeKeys();
        ShellSortKeys(order.data(), count);
    }
    ArrangeRecords(records, order);
}

}  // namespace zevxmlul::csblist
