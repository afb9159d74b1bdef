#ifndef ZEVXMLUL_CSBLIST_C_H
#define ZEVXMLUL_CSBLIST_C_H

/// @file
/// The SB_ exports (file record lists) in the C interface. The conventions of
/// zevxmlul_c.h hold here too; zevxmlul_c.h includes this header.

#include "zevxmlul/export.h"
#include "zevxmlul/zevxmlul_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- SB_: file record lists (1 success, -5, -6, -7) ---- */

/// Sorts records by sequence number. See SB_sortListBySequenceNum.
/// @param[in] csbList the records
/// @param[out] sortedOut the records sorted
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_sortListBySequenceNum(const zevxmlul_records* csbList,
                                                                 zevxmlul_records* sortedOut);

/// Selects the records of one type, in list order. See SB_listFilesOfType.
/// @param[in] sourceList the records
/// @param[in] fileType the type to select
/// @param[out] targetList the selected records (the export appends them to
///             the list it is given; here that list starts empty)
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_listFilesOfType(const zevxmlul_records* sourceList,
                                                           const char* fileType,
                                                           zevxmlul_records* targetList);

/// Selects the records of one type, sorted by sequence number.
/// See SB_sortListOfFileType.
/// @param[in] sourceList the records
/// @param[in] fileType the type to select
/// @param[out] targetList the selected records, sorted
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_sortListOfFileType(const zevxmlul_records* sourceList,
                                                              const char* fileType,
                                                              zevxmlul_records* targetList);

/// Groups records by type, each group sorted by sequence number.
/// See SB_sortListByFileTypeAndSequenceNum.
/// @param[in] csbList the records
/// @param[out] sortedOut the records grouped and sorted
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_sortListByFileTypeAndSequenceNum(
    const zevxmlul_records* csbList, zevxmlul_records* sortedOut);

/// Reads the file records of a print list. See SB_getListOfFilesAndXMLCode.
/// @param[in] xmlFilePath the print list
/// @param[out] csbList the records in file order
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_getListOfFilesAndXMLCode(const char* xmlFilePath,
                                                                    zevxmlul_records* csbList);

/// Reads the file records of a print list sorted by sequence number.
/// See SB_getSortedCsbList.
/// @param[in] xmlFilePath the print list
/// @param[out] csbList the records, sorted
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_getSortedCsbList(const char* xmlFilePath,
                                                            zevxmlul_records* csbList);

/// Finds the file name of a sequence number. See SB_getFilegivenSeq.
/// @param[in] csbList the records
/// @param[in] sequenceNum the sequence number
/// @param[out] fileName the name; "" when none
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_getFilegivenSeq(const zevxmlul_records* csbList,
                                                           int32_t sequenceNum, char** fileName);

/// Finds the file name of a type. See SB_getFilegivenType.
/// @param[in] csbList the records
/// @param[in] fileType the type
/// @param[out] fileName the name, or NULL when the export leaves it as it was
/// @return the export's result, ZEVXMLUL_C_NULL_ARGUMENT, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SB_getFilegivenType(const zevxmlul_records* csbList,
                                                            const char* fileType, char** fileName);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZEVXMLUL_CSBLIST_C_H */
