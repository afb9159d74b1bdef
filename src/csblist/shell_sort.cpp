#include "csblist/shell_sort.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zevxmlul::csblist {

namespace {

// Sorts the records with keys of the given kind; see ShellSortBySequence.
template <class Key>
void SortWithKeys(CsbFile* records, std::size_t count) {
    using Position = decltype(Key::position);
    std::vector<Key> order(count);
    const auto takeKeys = [&] {
        for (std::size_t i = 0; i < count; ++i)
            order[i] = Key{records[i].sequenceNum, static_cast<Position>(i)};
    };
    takeKeys();
    // Distinct numbers have one ascending order, which any sort finds: the
    // faster introsort gives the Shell sort's result. Where a number
    // repeats, the gap sequence decides where its records go.
    const auto bySequence = [](const Key& a, const Key& b) {
        return a.sequenceNum < b.sequenceNum;
    };
    std::sort(order.begin(), order.end(), bySequence);
    const auto sameSequence = [](const Key& a, const Key& b) {
        return a.sequenceNum == b.sequenceNum;
    };
    if (std::adjacent_find(order.begin(), order.end(), sameSequence) != order.end()) {
        takeKeys();
        ShellSortKeys(order.data(), count);
    }
    ArrangeRecords(records, order);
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

void ShellSortBySequence(CsbFile* records, std::size_t count) {
    if constexpr (sizeof(std::size_t) > sizeof(std::uint32_t)) {
        if (count > std::numeric_limits<std::uint32_t>::max()) {
            SortWithKeys<SequenceKey>(records, count);
            return;
        }
    }
    SortWithKeys<NarrowSequenceKey>(records, count);
}

}  // namespace zevxmlul::csblist
