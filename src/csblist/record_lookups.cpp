// The lookups in a record list: a file name by sequence number, and the
// lookup by file type, which is not provided.

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "frame/last_error.h"
#include "zevxmlul/csblist.h"

namespace zevxmlul {

extern "C" {

int SB_getFilegivenSeq(CList<CsbFile, CsbFile>& csbList, std::int32_t sequenceNum,
                       CString& fileName) try {
    fileName.clear();
    if (csbList.empty())
        return frame::RecordOutcome(SB_RESULT_EMPTY_LIST, ErrorKind::Empty, std::string(),
                                    "the list holds no records");

    const auto first = std::find_if(
        csbList.begin(), csbList.end(),
        [sequenceNum](const CsbFile& record) { return record.sequenceNum == sequenceNum; });
    if (first != csbList.end()) fileName = first->GetFileName();

    // A first match without a name counts as no match; later ones are not
    // looked at.
    if (!fileName.empty()) return SB_RESULT_SUCCESS;
    const std::string number = std::to_string(sequenceNum);
    return frame::RecordOutcome(
        SB_RESULT_NO_FILE_NAME, ErrorKind::NotFound, std::string(),
        first == csbList.end()
            ? "no record has the sequence number " + number
            : "the first record with the sequence number " + number + " has no file name");
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

// The lookup by file type is not provided; no argument is read.
int SB_getFilegivenType(CList<CsbFile, CsbFile>& /*csbList*/, CString /*fileType*/,
                        CString& /*fileName*/) try {
    return frame::RecordOutcome(SB_RESULT_NOT_LOADED, ErrorKind::Internal, std::string(),
                                "the lookup of a file by its type is not provided");
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

}  // extern "C"

}  // namespace zevxmlul
