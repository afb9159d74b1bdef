#include "csblist/shell_sort.h"

#include <utility>

namespace zevxmlul::csblist {

namespace {

// One gapped insertion pass: each record from `gap` on is carried back past
// every record `gap` before it with a strictly greater sequence number.
void insertionPass(CsbFile* records, std::size_t count, std::size_t gap) {
    for (std::size_t i = gap; i < count; ++i) {
        CsbFile scratch = std::move(records[i]);
        std::size_t j = i;
        while (j >= gap && scratch.sequenceNum < records[j - gap].sequenceNum) {
            records[j] = std::move(records[j - gap]);
            j -= gap;
        }
        records[j] = std::move(scratch);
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

void ShellSortBySequence(CsbFile* records, std::size_t count) {
    for (std::size_t gap = count / 2; gap >= 1; gap = NextShellGap(gap)) insertionPass(records, count, gap);
}

}  // namespace zevxmlul::csblist
