#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "csblist/result_codes.h"
#include "csblist/shell_sort.h"
#include "zevxmlul/csblist.h"

namespace zevxmlul {

namespace {

using csblist::kDone;
using csblist::kEmptyList;

// Appends copies of the records of `type`, in list order. The count is taken
// first, so a source that is also the target is walked over its own records
// only.
void appendFilesOfType(const CsbFileList& source, const CString& type, CsbFileList& target) {
    const std::size_t count = source.size();
    for (std::size_t i = 0; i < count; ++i)
        if (source[i].GetFileType() == type) target.push_back(source[i]);
}

// Positions of the records of each file type, in list order, the types in
// ascending ordinal order (the empty type first). One pass over the list.
std::map<CString, std::vector<std::size_t>> positionsByType(const CsbFileList& records) {
    std::map<CString, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < records.size(); ++i) groups[records[i].GetFileType()].push_back(i);
    return groups;
}

}  // namespace

extern "C" {

int SB_sortListBySequenceNum(CList<CsbFile, CsbFile>& csbList) {
    if (csbList.empty()) return kEmptyList;
    csblist::ShellSortBySequence(csbList.data(), csbList.size());
    return kDone;
}

int SB_listFilesOfType(CList<CsbFile, CsbFile>& sourceList, CString fileType, CList<CsbFile, CsbFile>& targetList) {
    if (sourceList.empty()) return kEmptyList;
    appendFilesOfType(sourceList, fileType, targetList);
    return kDone;
}

int SB_sortListOfFileType(CList<CsbFile, CsbFile>& sourceList, CString fileType,
                          CList<CsbFile, CsbFile>& targetList) {
    // An empty source appends nothing; what counts is what targetList holds.
    SB_listFilesOfType(sourceList, fileType, targetList);
    if (targetList.empty()) return kEmptyList;
    csblist::ShellSortBySequence(targetList.data(), targetList.size());
    return kDone;
}

int SB_sortListByFileTypeAndSequenceNum(CList<CsbFile, CsbFile>& csbList) {
    const auto groups = positionsByType(csbList);

    // Everything that can fail is done before the first record moves, so
    // the caller's list is either regrouped whole or left as it was.
    CsbFileList grouped;
    grouped.reserve(csbList.size());
    for (const auto& group : groups) {
        const std::vector<std::size_t>& positions = group.second;
        const std::size_t start = grouped.size();
        for (const std::size_t position : positions) grouped.push_back(std::move(csbList[position]));
        csblist::ShellSortBySequence(grouped.data() + start, positions.size());
    }

    csbList.swap(grouped);
    return kDone;
}

}  // extern "C"

}  // namespace zevxmlul
