#pragma once

// SB_: lists of file records read from print lists, sorted and grouped.

#include <cstdint>
#include <utility>

#include "zevxmlul/types.h"

namespace zevxmlul {

class ZEVXMLUL_API CsbFile {
public:
    CsbFile() = default;
    CsbFile(const CsbFile& other) = default;
    CsbFile(CsbFile&& other) noexcept = default;
    CsbFile& operator=(const CsbFile& other);
    CsbFile& operator=(CsbFile&& other) noexcept = default;

    CString GetFileName() const { return m_fileName; }
    void SetFileName(CString name) { m_fileName = std::move(name); }
    CString GetFileType() const { return m_fileType; }
    void SetFileType(CString type) { m_fileType = std::move(type); }

private:
    CString m_fileName;

public:
    std::int32_t sequenceNum = 0;

private:
    CString m_fileType;
};

using CsbFileList = CList<CsbFile, CsbFile>;

// Result codes of the SB_ functions.
constexpr int SB_RESULT_SUCCESS = 1;
// The print list did not load (SB_getFilegivenType always gives it).
constexpr int SB_RESULT_NOT_LOADED = -5;
// The list is empty where records are needed.
constexpr int SB_RESULT_EMPTY_LIST = -6;
// No record with the sequence number has a file name.
constexpr int SB_RESULT_NO_FILE_NAME = -7;

extern "C" {

ZEVXMLUL_API int SB_sortListBySequenceNum(CList<CsbFile, CsbFile>& csbList);
ZEVXMLUL_API int SB_listFilesOfType(CList<CsbFile, CsbFile>& sourceList, CString fileType,
                                    CList<CsbFile, CsbFile>& targetList);
ZEVXMLUL_API int SB_sortListOfFileType(CList<CsbFile, CsbFile>& sourceList, CString fileType,
                                       CList<CsbFile, CsbFile>& targetList);
ZEVXMLUL_API int SB_sortListByFileTypeAndSequenceNum(CList<CsbFile, CsbFile>& csbList);

ZEVXMLUL_API int SB_getListOfFilesAndXMLCode(CString xmlFilePath, CList<CsbFile, CsbFile>& csbList);
ZEVXMLUL_API int SB_getSortedCsbList(CString xmlFilePath, CList<CsbFile, CsbFile>& csbList);
ZEVXMLUL_API int SB_getFilegivenSeq(CList<CsbFile, CsbFile>& csbList, std::int32_t sequenceNum,
                                    CString& fileName);
ZEVXMLUL_API int SB_getFilegivenType(CList<CsbFile, CsbFile>& csbList, CString fileType,
                                     CString& fileName);

}  // extern "C"

}  // namespace zevxmlul
