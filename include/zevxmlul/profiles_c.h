#ifndef ZEVXMLUL_PROFILES_C_H
#define ZEVXMLUL_PROFILES_C_H

/// @file
/// The SJP_ exports (destination profiles) in the C interface. The conventions of
/// zevxmlul_c.h hold here too; zevxmlul_c.h includes this header.

#include "zevxmlul/export.h"
#include "zevxmlul/zevxmlul_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- SJP_: destination profiles ---- */

/// Converts a profile text file into a profile file. See SJP_ConvertsSJPtoXML.
/// @param[in] sjpFilePath the profile text file
/// @param[in] xmlFilePath the profile file to write
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_ConvertsSJPtoXML(const char* sjpFilePath,
                                                             const char* xmlFilePath);

/// Writes a new profile file holding one profile.
/// See SJP_AddNewProfile2NewXMLFile.
/// @param[in] xmlFilePath the profile file to write
/// @param[in] profileName the profile's name
/// @param[in] description its description
/// @param[in] profileVersion its version
/// @param[in] internalName its InternalName, which identifies it
/// @param[in] pathRegistryKey its registry key
/// @param[in] accessMethod its access method
/// @param[in] category its category
/// @param[in] supportFileTypes the file types it supports
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_AddNewProfile2NewXMLFile(
    const char* xmlFilePath, const char* profileName, const char* description,
    const char* profileVersion, const char* internalName, const char* pathRegistryKey,
    const char* accessMethod, const char* category, const char* supportFileTypes);

/// Loads a profile file once, for zevxmlul_SJP_GetAllDestinations and
/// zevxmlul_SJP_GetValue. See SJP_LoadXMLFile.
/// @param[in] xmlFilePath the profile file
/// @param[out] cursorOut the loaded cursor, which the caller frees with
///             zevxmlul_cursor_free; NULL when the file did not load
/// @retval 1 the file loaded
/// @retval 0 the file did not load
/// @retval ZEVXMLUL_C_NULL_ARGUMENT cursorOut is null
/// @retval ZEVXMLUL_C_RAISED the library raised
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_LoadXMLFile(const char* xmlFilePath,
                                                        zevxmlul_cursor** cursorOut);

/// Lists the InternalName of every profile of a file.
/// See SJP_GetAllDestinationsFromFile.
/// @param[out] destinations the names in file order
/// @param[in] xmlFilePath the profile file
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL
zevxmlul_SJP_GetAllDestinationsFromFile(zevxmlul_strings* destinations, const char* xmlFilePath);

/// Lists the InternalName of every profile of a loaded file.
/// See SJP_GetAllDestinations.
/// @param[out] destinations the names in file order
/// @param[in] cursor a cursor of zevxmlul_SJP_LoadXMLFile (null: the
///            export's failure result)
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_GetAllDestinations(zevxmlul_strings* destinations,
                                                               zevxmlul_cursor* cursor);

/// Reads one value of a profile. See SJP_GetValueFromFile.
/// @param[in] xmlFilePath the profile file
/// @param[in] internalName the profile's InternalName
/// @param[in] key the key element's name
/// @param[out] valueOut the value; "" when no profile has the name, " " when
///             the profile lacks the key, NULL when the file did not load
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_GetValueFromFile(const char* xmlFilePath,
                                                             const char* internalName,
                                                             const char* key, char** valueOut);

/// Reads one value of a profile of a loaded file. See SJP_GetValue.
/// @param[in] cursor a cursor of zevxmlul_SJP_LoadXMLFile (null: false)
/// @param[in] internalName the profile's InternalName
/// @param[in] key the key element's name
/// @param[out] valueOut as for zevxmlul_SJP_GetValueFromFile
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_GetValue(zevxmlul_cursor* cursor,
                                                     const char* internalName, const char* key,
                                                     char** valueOut);

/// Reads every key and value of a profile. See SJP_GetAllValues.
/// @param[in] xmlFilePath the profile file
/// @param[in] internalName the profile's InternalName
/// @param[out] namesAndValues key names and their values, alternating
/// @return 1 or 0 as the export returns true or false, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_GetAllValues(const char* xmlFilePath,
                                                         const char* internalName,
                                                         zevxmlul_strings* namesAndValues);

/// Steps from one profile to the next. See SJP_NextDestination.
/// @param[in] xmlFilePath the profile file
/// @param[in] currentInternalName the current profile's InternalName
/// @param[out] nextInternalName the next profile's InternalName, or NULL
///             when the export leaves it as it was
/// @param[in,out] status ZEVXMLUL_SJP_STATUS_FIRST for the first profile;
///                set to 33, 55 or 66 as the export sets it
/// @param[in] key a key to read from the next profile, may be ""
/// @param[out] valueOut the key's value, or NULL when the export leaves it
///             as it was
/// @return 1 or 0 as the export returns true or false,
///         ZEVXMLUL_C_NULL_ARGUMENT when status is null, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_NextDestination(const char* xmlFilePath,
                                                            const char* currentInternalName,
                                                            char** nextInternalName, int* status,
                                                            const char* key, char** valueOut);

/// Adds a profile to a profile file, right after its first profile. See
/// SJP_AddNewProfile.
/// @param[in] xmlFilePath the profile file
/// @param[in] profileName the profile's name
/// @param[in] description its description
/// @param[in] profileVersion its version
/// @param[in] internalName its InternalName, unique in the file
/// @param[in] pathRegistryKey its registry key
/// @param[in] accessMethod its access method
/// @param[in] category its category
/// @param[in] supportFileTypes the file types it supports
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_AddNewProfile(
    const char* xmlFilePath, const char* profileName, const char* description,
    const char* profileVersion, const char* internalName, const char* pathRegistryKey,
    const char* accessMethod, const char* category, const char* supportFileTypes);

/// Changes or adds one value of a profile. See SJP_ModifyXMLFile.
/// @param[in] xmlFilePath the profile file
/// @param[in] internalName the profile's InternalName
/// @param[in] key the key element's name
/// @param[in] newValue its new value
/// @return the export's result, or ZEVXMLUL_C_RAISED
ZEVXMLUL_API int ZEVXMLUL_CALL zevxmlul_SJP_ModifyXMLFile(const char* xmlFilePath,
                                                          const char* internalName, const char* key,
                                                          const char* newValue);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZEVXMLUL_PROFILES_C_H */
