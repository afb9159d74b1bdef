#pragma once

// SJP_: destination profiles, converted from a sectioned profile text file and
// then listed, read, walked and edited. Profiles are known by the text of
// their InternalName key element.

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

// Status words of SJP_NextDestination.
constexpr int SJP_STATUS_FIRST = 44;      // in: return the first profile
constexpr int SJP_STATUS_NOT_LOADED = 33; // out: the file did not load
constexpr int SJP_STATUS_LAST = 55;       // out: no profile after the current one
constexpr int SJP_STATUS_UNKNOWN = 66;    // out: no profile has the current name

// Result codes of the integer-valued SJP_ functions.
constexpr int SJP_RESULT_SUCCESS = 1;
// An argument is empty, the document has no profile, a profile without
// InternalName stopped the walk, or a step failed; the file is unchanged.
constexpr int SJP_RESULT_FAILED = 0;
// SJP_GetAllDestinationsFromFile: the file did not load.
constexpr int SJP_RESULT_LIST_NOT_LOADED = 2;
// The editing functions: the file did not load.
constexpr int SJP_RESULT_NOT_LOADED = 33;
// No profile has the InternalName.
constexpr int SJP_RESULT_NO_SUCH_PROFILE = 77;
// A later profile's element already has the (converted) profile name.
constexpr int SJP_RESULT_ELEMENT_EXISTS = 88;
// A profile already has the InternalName.
constexpr int SJP_RESULT_INTERNAL_NAME_TAKEN = 99;

extern "C" {

ZEVXMLUL_API bool SJP_ConvertsSJPtoXML(CString sjpFilePath, CString xmlFilePath);
ZEVXMLUL_API bool SJP_AddNewProfile2NewXMLFile(CString xmlFilePath, CString profileName,
                                               CString description, CString profileVersion,
                                               CString internalName, CString pathRegistryKey,
                                               CString accessMethod, CString category,
                                               CString supportFileTypes);

// The caller owns *cursorOut (null when the file did not load) and deletes it.
ZEVXMLUL_API void SJP_LoadXMLFile(CString xmlFilePath, CXmlCursor** cursorOut);
ZEVXMLUL_API int SJP_GetAllDestinationsFromFile(CStringList& destinations, CString xmlFilePath);
ZEVXMLUL_API int SJP_GetAllDestinations(CStringList& destinations, CXmlCursor* cursor);
ZEVXMLUL_API bool SJP_GetValueFromFile(CString xmlFilePath, CString internalName, CString key,
                                       CString& valueOut);
ZEVXMLUL_API bool SJP_GetValue(CXmlCursor* cursor, CString internalName, CString key,
                               CString& valueOut);
ZEVXMLUL_API bool SJP_GetAllValues(CString xmlFilePath, CString internalName,
                                   CStringList& namesAndValues);
ZEVXMLUL_API bool SJP_NextDestination(CString xmlFilePath, CString currentInternalName,
                                      CString& nextInternalName, int& status, CString key,
                                      CString& valueOut);

ZEVXMLUL_API int SJP_AddNewProfile(CString xmlFilePath, CString profileName, CString description,
                                   CString profileVersion, CString internalName,
                                   CString pathRegistryKey, CString accessMethod, CString category,
                                   CString supportFileTypes);
ZEVXMLUL_API int SJP_ModifyXMLFile(CString xmlFilePath, CString internalName, CString key,
                                   CString newValue);

}  // extern "C"

}  // namespace zevxmlul
