// The exports that order and select record lists: the sort by sequence
// number, the selection of one file type, the two built on them (a sorted
// selection, the grouping by type).

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "csblist/shell_sort.h"
#include "frame/last_error.h"
#include "zevxmlul/csblist.h"

namespace zevxmlul {

namespace {

// Appends copies of the records of `type`, in list order. The count is taken
// first, so a source that is also the target is walked over its own records
// only.
void AppendFilesOfType(const CsbFileList& source, const CString& type, CsbFileList& target) {
    const std::size_t count = source.size();
    for (std::size_t i = 0; i < count; ++i)
        if (source[i].GetFileType() == type) target.push_back(source[i]);
}

using PositionsOfType = std::unordered_map<CString, std::vector<std::size_t>>;

// The positions of each file type's records, in list order: one pass over
// the list, whatever the number of types.
PositionsOfType PositionsByType(const CsbFileList& records) {
    PositionsOfType positionsOfType;
    for (std::size_t i = 0; i < records.size(); ++i)
        positionsOfType[records[i].GetFileType()].push_back(i);
    return positionsOfType;
}

// The groups in ascending ordinal type order, the empty type first; only the
// distinct types are sorted.
std::vector<const PositionsOfType::value_type*> GroupsInTypeOrder(
    const PositionsOfType& positionsOfType) {
    std::vector<const PositionsOfType::value_type*> groups;
    groups.reserve(positionsOfType.size());
    for (const auto& group : positionsOfType) groups.push_back(&group);
    std::sort(groups.begin(), groups.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    return groups;
}

}  // namespace

extern "C" {

int SB_sortListBySequenceNum(CList<CsbFile, CsbFile>& csbList) try {
    if (csbList.empty())
        return frame::RecordOutcome(SB_RESULT_EMPTY_LIST, ErrorKind::Empty, std::string(),
                                    "the list holds no records");
    csblist::ShellSortBySequence(csbList.data(), csbList.size());
    return SB_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

int SB_listFilesOfType(CList<CsbFile, CsbFile>& sourceList, CString fileType,
                       CList<CsbFile, CsbFile>& targetList) try {
    if (sourceList.empty())
        return frame::RecordOutcome(SB_RESULT_EMPTY_LIST, ErrorKind::Empty, std::string(),
                                    "the source list holds no records");
    AppendFilesOfType(sourceList, fileType, targetList);
    return SB_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

int SB_sortListOfFileType(CList<CsbFile, CsbFile>& sourceList, CString fileType,
                          CList<CsbFile, CsbFile>& targetList) try {
    // An empty source appends nothing; what counts is what targetList holds.
    if (!sourceList.empty()) AppendFilesOfType(sourceList, fileType, targetList);
    if (targetList.empty())
        return frame::RecordOutcome(SB_RESULT_EMPTY_LIST, ErrorKind::Empty, std::string(),
                                    "no record of the file type \"" + fileType +
                                        "\" is in the source list, and the target list is empty");
    csblist::ShellSortBySequence(targetList.data(), targetList.size());
    return SB_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

int SB_sortListByFileTypeAndSequenceNum(CList<CsbFile, CsbFile>& csbList) try {
    const PositionsOfType positionsOfType = PositionsByType(csbList);

    // The whole new order is worked out before the first record moves, so
    // running out of memory leaves the caller's list as it was.
    std::vector<csblist::SequenceKey> order;
    order.reserve(csbList.size());
    for (const auto* group : GroupsInTypeOrder(positionsOfType)) {
        const std::size_t start = order.size();
        for (const std::size_t position : group->second)
            order.push_back(csblist::SequenceKey{csbList[position].sequenceNum, position});
        csblist::ShellSortKeys(order.data() + start, group->second.size());
    }

    csblist::ArrangeRecords(csbList.data(), order);
    return SB_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

}  // extern "C"

}  // namespace zevxmlul
