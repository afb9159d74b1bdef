#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "calls/string_arguments.h"
#include "csblist/sequence_number.h"
#include "cursor/cursor_calls.h"
#include "frame/last_error.h"
#include "zevxmlul/csblist.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

namespace {

// Moves the main position onto the first child element of `files`, for a
// root of any name whose `files` is its first child or follows it. The steps'
// own results do not matter: where they stop is checked by the caller.
void SeekFirstEntry(CXmlCursor& cursor) {
    cursor.ClearPositions();
    cursor.DescendIntoChild();  // the root's first child element
    cursor.SeekElement("files");
    cursor.DescendIntoChild();  // the first `file`
    cursor.DescendIntoChild();  // stays put on a `file`, which has no child elements
}

void ReadRecord(CXmlCursor& cursor, CsbFile& record) {
    record.SetFileName(cursor.ElementText());
    record.sequenceNum = csblist::ParseSequenceNumber(cursor.ElementAttribute("sequence"));
    record.SetFileType(cursor.ElementAttribute("type"));
}

// Loads the print list into cursor and appends its records to csbList.
int ReadRecords(CXmlCursor& cursor, const CString& xmlFilePath, CList<CsbFile, CsbFile>& csbList) {
    calls::RefuseZeroBytes(xmlFilePath);
    if (!CursorCalls::Load(cursor, xmlFilePath)) return SB_RESULT_NOT_LOADED;
    SeekFirstEntry(cursor);
    // Sized once: a list grown by doubling would hold up to three times its
    // records at its last move, beside the whole document.
    csbList.reserve(csbList.size() + CursorCalls::CountElementsFromMain(cursor, "file"));

    // Records go straight into the caller's list: those read before a
    // failing cursor operation stay there. ReadRecord sets every field, so
    // a record moved into the list is whole again after the next read.
    CsbFile record;
    if (cursor.ElementName() == "file") {
        ReadRecord(cursor, record);
        csbList.push_back(std::move(record));
    }
    while (cursor.SeekElement("file")) {
        ReadRecord(cursor, record);
        csbList.push_back(std::move(record));
    }
    return SB_RESULT_SUCCESS;
}

}  // namespace

extern "C" {

int SB_getListOfFilesAndXMLCode(CString xmlFilePath, CList<CsbFile, CsbFile>& csbList) try {
    CXmlCursor cursor;
    return ReadRecords(cursor, xmlFilePath, csbList);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int SB_getSortedCsbList(CString xmlFilePath, CList<CsbFile, CsbFile>& csbList) try {
    // Sorted while the cursor still holds the document. Freed first, its
    // many small blocks would leave the sort's one allocation to pay for
    // the allocator's merging them, a quarter of the call on a large list.
    CXmlCursor cursor;
    const int read = ReadRecords(cursor, xmlFilePath, csbList);
    if (read < SB_RESULT_SUCCESS) return read;
    if (csbList.empty())
        return frame::RecordOutcome(SB_RESULT_EMPTY_LIST, ErrorKind::Empty, xmlFilePath,
                                    "the print list holds no file entries");
    return SB_sortListBySequenceNum(csbList);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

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
