// SB_ exports as C functions. Record lists come in as the caller's arrays
// and go out as new lists, so the caller's memory is never reallocated.

#include "capi/c_conversions.h"
#include "capi/c_failure.h"
#include "zevxmlul/csblist.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

namespace {

constexpr const char* kItems = "the items of a record list";

// Runs an export that reorders one list in place and hands the result out.
template <class Export>
int Reordered(const zevxmlul_records* csbList, zevxmlul_records* out, Export reorder) {
    Clear(out);
    return Guarded(nullptr, [&] {
        CsbFileList records = ToRecords(csbList, kItems);
        const int result = reorder(records);
        Put(out, records);
        return result;
    });
}

// Runs an export that appends the records it selects to a target list.
template <class Export>
int Selected(const zevxmlul_records* sourceList, const char* fileType, zevxmlul_records* targetList,
             Export select) {
    Clear(targetList);
    return Guarded(nullptr, [&] {
        CsbFileList source = ToRecords(sourceList, kItems);
        CsbFileList target;
        const int result = select(source, Str(fileType), target);
        Put(targetList, target);
        return result;
    });
}

// Runs an export that reads a print list into a record list.
template <class Export>
int Read(const char* xmlFilePath, zevxmlul_records* csbList, Export read) {
    Clear(csbList);
    return Guarded(xmlFilePath, [&] {
        CsbFileList records;
        const int result = read(Str(xmlFilePath), records);
        Put(csbList, records);
        return result;
    });
}

}  // namespace

extern "C" {

int zevxmlul_SB_sortListBySequenceNum(const zevxmlul_records* csbList,
                                      zevxmlul_records* sortedOut) {
    return Reordered(csbList, sortedOut, SB_sortListBySequenceNum);
}

int zevxmlul_SB_listFilesOfType(const zevxmlul_records* sourceList, const char* fileType,
                                zevxmlul_records* targetList) {
    return Selected(sourceList, fileType, targetList, SB_listFilesOfType);
}

int zevxmlul_SB_sortListOfFileType(const zevxmlul_records* sourceList, const char* fileType,
                                   zevxmlul_records* targetList) {
    return Selected(sourceList, fileType, targetList, SB_sortListOfFileType);
}

int zevxmlul_SB_sortListByFileTypeAndSequenceNum(const zevxmlul_records* csbList,
                                                 zevxmlul_records* sortedOut) {
    return Reordered(csbList, sortedOut, SB_sortListByFileTypeAndSequenceNum);
}

int zevxmlul_SB_getListOfFilesAndXMLCode(const char* xmlFilePath, zevxmlul_records* csbList) {
    return Read(xmlFilePath, csbList, SB_getListOfFilesAndXMLCode);
}

int zevxmlul_SB_getSortedCsbList(const char* xmlFilePath, zevxmlul_records* csbList) {
    return Read(xmlFilePath, csbList, SB_getSortedCsbList);
}

int zevxmlul_SB_getFilegivenSeq(const zevxmlul_records* csbList, int32_t sequenceNum,
                                char** fileName) {
    Clear(fileName);
    return Guarded(nullptr, [&] {
        CsbFileList records = ToRecords(csbList, kItems);
        CString name = Unset();
        const int result = SB_getFilegivenSeq(records, sequenceNum, name);
        Put(fileName, name);
        return result;
    });
}

int zevxmlul_SB_getFilegivenType(const zevxmlul_records* csbList, const char* fileType,
                                 char** fileName) {
    Clear(fileName);
    return Guarded(nullptr, [&] {
        CsbFileList records = ToRecords(csbList, kItems);
        CString name = Unset();
        const int result = SB_getFilegivenType(records, Str(fileType), name);
        Put(fileName, name);
        return result;
    });
}

}  // extern "C"
