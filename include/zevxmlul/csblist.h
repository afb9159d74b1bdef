#pragma once

/// @file
/// SB_: lists of file records read from print lists, sorted and grouped.
///
/// A record (CsbFile) is one file entry of a print list (see printlist.h):
/// its text as the file name, its sequence attribute as a number and its
/// type attribute as the file type. The functions that return an int return
/// SB_RESULT_SUCCESS or a negative SB_RESULT_ code; ResultText() gives them
/// in words. Only SB_getListOfFilesAndXMLCode and SB_getSortedCsbList read a
/// file; the others work on the caller's lists alone. The sorts by sequence
/// number are Shell sorts: records with equal numbers may change their order.

#include <cstdint>
#include <utility>

#include "zevxmlul/types.h"

namespace zevxmlul {

/// One file record: a file name, a sequence number and a file type.
///
/// A plain value: copies are independent, and a record may be used by one
/// thread while another uses a different record.
class ZEVXMLUL_API CsbFile {
public:
    /// Makes a record with an empty name and type and sequence number 0.
    CsbFile() = default;
    /// Makes a copy of other.
    /// @param[in] other the record to copy.
    CsbFile(const CsbFile& other) = default;
    /// Takes over other's strings; other is left valid but unspecified.
    /// @param[in,out] other the record to move from.
    CsbFile(CsbFile&& other) noexcept = default;
    /// Replaces this record by a copy of other. A copy that runs out of
    /// memory raises std::bad_alloc and leaves this record as it was.
    /// @param[in] other the record to copy; may be this record.
    /// @return this record.
    CsbFile& operator=(const CsbFile& other);
    /// Takes over other's strings; other is left valid but unspecified.
    /// @param[in,out] other the record to move from.
    /// @return this record.
    CsbFile& operator=(CsbFile&& other) noexcept = default;

    /// Gives the file name (the entry's text).
    /// @return a copy of the name.
    CString GetFileName() const { return m_fileName; }
    /// Sets the file name.
    /// @param[in] name the new name.
    void SetFileName(CString name) { m_fileName = std::move(name); }
    /// Gives the file type (the entry's type attribute).
    /// @return a copy of the type.
    CString GetFileType() const { return m_fileType; }
    /// Sets the file type.
    /// @param[in] type the new type.
    void SetFileType(CString type) { m_fileType = std::move(type); }

private:
    CString m_fileName;

public:
    /// The sequence number: the entry's sequence attribute read as atoi
    /// does (leading white space, a sign, digits up to the first other
    /// character; 0 when there are none), held to the 32-bit range.
    std::int32_t sequenceNum = 0;

private:
    CString m_fileType;
};

/// A list of records, as the SB_ functions take it.
using CsbFileList = CList<CsbFile, CsbFile>;

/// @name Result codes of the SB_ functions
/// Values are fixed; ResultText() gives the meaning for a given function.
/// @{

/// The call did what it was asked.
constexpr int SB_RESULT_SUCCESS = 1;
/// The print list did not load (missing, unreadable or not well-formed);
/// SB_getFilegivenType always gives it.
constexpr int SB_RESULT_NOT_LOADED = -5;
/// The list is empty where records are needed.
constexpr int SB_RESULT_EMPTY_LIST = -6;
/// No record with the sequence number has a file name.
constexpr int SB_RESULT_NO_FILE_NAME = -7;

/// @}

extern "C" {

/// Sorts records by ascending sequence number.
///
/// @param[in,out] csbList the records, sorted in place; records with equal
///                        numbers may change their order.
/// @retval SB_RESULT_SUCCESS    the records were sorted (also a single record).
/// @retval SB_RESULT_EMPTY_LIST the list is empty.
/// @par Thread rule
/// Touches only csbList; raises nothing.
ZEVXMLUL_API int ZEVXMLUL_CALL SB_sortListBySequenceNum(CList<CsbFile, CsbFile>& csbList);

/// Appends copies of the records of one file type to a list, in their order.
///
/// @param[in]     sourceList the records to select from; not changed (it may
///                           also be targetList: only the records it held
///                           before the call are looked at).
/// @param[in]     fileType   the type, compared exactly (case counts); ""
///                           selects the records without a type.
/// @param[in,out] targetList not emptied: the copies are appended after what
///                           it holds.
/// @retval SB_RESULT_SUCCESS    the records of that type were appended
///                              (possibly none).
/// @retval SB_RESULT_EMPTY_LIST sourceList is empty; targetList is unchanged.
/// @par Thread rule
/// Touches only the two lists; raises nothing but std::bad_alloc.
ZEVXMLUL_API int ZEVXMLUL_CALL SB_listFilesOfType(CList<CsbFile, CsbFile>& sourceList,
                                                  CString fileType,
                                                  CList<CsbFile, CsbFile>& targetList);

/// Appends copies of the records of one file type to a list, then sorts that
/// whole list by sequence number.
///
/// @param[in]     sourceList the records to select from; not changed.
/// @param[in]     fileType   the type, compared exactly.
/// @param[in,out] targetList not emptied: the copies are appended, and then
///                           all of it, earlier records included, is sorted.
/// @retval SB_RESULT_SUCCESS    targetList holds records and was sorted.
/// @retval SB_RESULT_EMPTY_LIST targetList is still empty: no record has that
///                              type and it held none before.
/// @par Thread rule
/// Touches only the two lists; raises nothing but std::bad_alloc.
ZEVXMLUL_API int ZEVXMLUL_CALL SB_sortListOfFileType(CList<CsbFile, CsbFile>& sourceList,
                                                     CString fileType,
                                                     CList<CsbFile, CsbFile>& targetList);

/// Groups records by file type and sorts each group by sequence number.
///
/// The groups follow each other in ascending byte order of their type, the
/// records without a type first.
/// @param[in,out] csbList the records, rearranged in place; when memory runs
///                        out it is left as it was.
/// @retval SB_RESULT_SUCCESS always, also for an empty list.
/// @par Thread rule
/// Touches only csbList; raises nothing but std::bad_alloc.
ZEVXMLUL_API int ZEVXMLUL_CALL
SB_sortListByFileTypeAndSequenceNum(CList<CsbFile, CsbFile>& csbList);

/// Reads the file entries of a print list as records, in document order.
///
/// The entries are the file elements of the first files element that is the
/// root's first child element or follows it; the root may have any name.
/// @param[in]     xmlFilePath the print list file; only read.
/// @param[in,out] csbList     not emptied: one record per entry is appended.
///                            Unchanged when the file does not load; when a
///                            text cannot be converted, the records read
///                            before stay.
/// @retval SB_RESULT_SUCCESS    the entries were read (possibly none).
/// @retval SB_RESULT_NOT_LOADED the file is missing, unreadable or not
///                              well-formed (LastError() says which).
/// @throws _com_error with E_INVALIDARG when the path holds a zero byte, or
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a text read
///         cannot be represented in the code page.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL SB_getListOfFilesAndXMLCode(CString xmlFilePath,
                                                           CList<CsbFile, CsbFile>& csbList);

/// Reads the file entries of a print list as records and sorts the list by
/// sequence number.
///
/// SB_getListOfFilesAndXMLCode followed by SB_sortListBySequenceNum.
/// @param[in]     xmlFilePath the print list file; only read.
/// @param[in,out] csbList     not emptied: the records are appended, then all
///                            of it, earlier records included, is sorted.
///                            Unchanged when the file does not load.
/// @retval SB_RESULT_SUCCESS    the entries were read and the list sorted.
/// @retval SB_RESULT_NOT_LOADED the file is missing, unreadable or not
///                              well-formed.
/// @retval SB_RESULT_EMPTY_LIST the print list holds no file entry and
///                              csbList was empty.
/// @throws _com_error as SB_getListOfFilesAndXMLCode.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL SB_getSortedCsbList(CString xmlFilePath,
                                                   CList<CsbFile, CsbFile>& csbList);

/// Gives the file name of the first record with a sequence number.
///
/// Only the first record with the number counts: when its name is empty the
/// result is SB_RESULT_NO_FILE_NAME, whatever later records hold.
/// @param[in]  csbList     the records; not changed.
/// @param[in]  sequenceNum the sequence number to look for.
/// @param[out] fileName    emptied first, whatever the result; then the name
///                         found. It is "" after every failure.
/// @retval SB_RESULT_SUCCESS      the name was found.
/// @retval SB_RESULT_EMPTY_LIST   csbList is empty.
/// @retval SB_RESULT_NO_FILE_NAME no record has the number, or the first one
///                                that has it has no name.
/// @par Thread rule
/// Touches only its arguments; raises nothing.
ZEVXMLUL_API int ZEVXMLUL_CALL SB_getFilegivenSeq(CList<CsbFile, CsbFile>& csbList,
                                                  std::int32_t sequenceNum, CString& fileName);

/// The lookup by file type, which the library does not provide.
///
/// @param[in]  csbList  not read.
/// @param[in]  fileType not read.
/// @param[out] fileName left unchanged.
/// @retval SB_RESULT_NOT_LOADED always.
/// @par Thread rule
/// Touches nothing; raises nothing.
ZEVXMLUL_API int ZEVXMLUL_CALL SB_getFilegivenType(CList<CsbFile, CsbFile>& csbList,
                                                   CString fileType, CString& fileName);

}  // extern "C"

}  // namespace zevxmlul
