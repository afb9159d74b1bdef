#pragma once

/// @file
/// DIR_: device directory documents.
///
/// A device directory is a DEVICES root (or a VERSION root whose first child
/// element is DEVICES) holding DEVICE elements. Each device has a DEVICEID and
/// a NAME and may hold a SERVICELIST, a STATUS and a SETTINGSLIST:
/// @code{.xml}
/// <DEVICES>
///   <DEVICE deviceType="printer">
///     <DEVICEID>D1</DEVICEID>
///     <NAME>Front desk</NAME>
///     <SERVICELIST><SERVICE><SERVICEID>S1</SERVICEID><ACTION>print</ACTION></SERVICE></SERVICELIST>
///   </DEVICE>
/// </DEVICES>
/// @endcode
/// Every function returns DIR_RESULT_SUCCESS or a negative DIR_RESULT_ code;
/// ResultText() gives any of them in words. A device is found by the text of
/// its first DEVICEID; the first device with that text is the one used.
///
/// The editing functions (all but DIR_getXMLCode and DIR_getVersion) hold the
/// file's writer lock while they load, edit and write it (see \ref zevxmlul_threads):
/// a file that does not load is never written; a file that loads is written
/// back in the library's layout, also when the result is a failure such as
/// DIR_RESULT_NO_SUCH_DEVICE (its content then stays what it was); an edit
/// that fails half-way (DIR_RESULT_DEVICE_NOT_WRITTEN and the like) is written
/// back with what was added so far. A raised _com_error leaves the file as is.
///
/// A form ending in 2 takes plain strings (null reads as "") and returns
/// exactly what its string form returns. It is a C++ function all the same,
/// for C++ callers only: like every export it may raise _com_error (text not
/// valid in the code page, a file that cannot be written), and an exception
/// that reaches a C frame aborts the program. C programs and other languages
/// use zevxmlul/zevxmlul_c.h, whose functions never raise.

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

/// @name Result codes of the DIR_ functions
/// Values are fixed; ResultText() gives the meaning for a given function.
/// @{

/// The call did what it was asked.
constexpr int DIR_RESULT_SUCCESS = 1;

/// No element to hold the new entry: the root is not DEVICES, or the element
/// that should receive it has no child element. The content is unchanged.
constexpr int DIR_RESULT_NO_CONTAINER = -1;

/// DIR_createDevice: the file did not load (missing, unreadable or not
/// well-formed); nothing was written.
constexpr int DIR_RESULT_FILE_NOT_LOADED = -2;

/// No device has that DEVICEID text, or the file did not load. The content is unchanged.
constexpr int DIR_RESULT_NO_SUCH_DEVICE = -3;

/// DIR_removeService: the device has no service with that SERVICEID text.
constexpr int DIR_RESULT_NO_SUCH_SERVICE = -4;

/// DIR_getXMLCode: the file did not load (missing, unreadable or not well-formed).
constexpr int DIR_RESULT_DOCUMENT_NOT_LOADED = -5;

/// DIR_createVersionAndDevices: the DEVICES root was not created (the empty
/// document was still written).
constexpr int DIR_RESULT_ROOT_NOT_CREATED = -8;

/// A step of writing a device failed; what was added stays. The plain form
/// of DIR_createDeviceWithStatus also gives it when there is no DEVICES root,
/// or the file did not load.
constexpr int DIR_RESULT_DEVICE_NOT_WRITTEN = -9;

/// A step of writing a service failed; what was added stays.
constexpr int DIR_RESULT_SERVICE_NOT_WRITTEN = -10;

/// A step of writing a settings entry, a submenu entry or a status action
/// failed; what was added stays.
constexpr int DIR_RESULT_ENTRY_NOT_WRITTEN = -11;

/// @}

extern "C" {

/// Starts a device directory: the file is replaced by an empty DEVICES root.
///
/// The file is not read; whatever it held (also a file that does not load)
/// is replaced.
/// @param[in] xmlFilePath the file to create or replace.
/// @param[in] reserved    accepted and never read.
/// @retval DIR_RESULT_SUCCESS          the file now holds an empty DEVICES root.
/// @retval DIR_RESULT_ROOT_NOT_CREATED the root was not created; the empty
///                                     document was still written.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createVersionAndDevices(CString xmlFilePath, CString reserved);

/// Plain-string form of DIR_createVersionAndDevices (null reads as "").
///
/// @param[in] xmlFilePath the file to create or replace.
/// @param[in] reserved    accepted and never read; may be null.
/// @return what DIR_createVersionAndDevices returns for the same strings.
/// @throws _com_error as DIR_createVersionAndDevices.
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createVersionAndDevices2(const char* xmlFilePath,
                                                            const char* reserved);

/// Loads the file into the document of the cursor passed.
///
/// The cursor is passed by value, but a copy shares its document with the
/// original (see CXmlCursor), so the caller's cursor holds the file
/// afterwards. The caller's positions are not touched: they still name nodes
/// of the document held before, so call CXmlCursor::ClearPositions() before
/// walking the new one. Any root is accepted; the file is only read.
/// @param[in] xmlFilePath the file to load.
/// @param[in] cursor      a copy of the caller's cursor; its shared document
///                        receives the file, or is left empty when the file
///                        does not load.
/// @retval DIR_RESULT_SUCCESS             the file loaded into the document.
/// @retval DIR_RESULT_DOCUMENT_NOT_LOADED the file is missing, unreadable or
///                                        not well-formed (LastError() says
///                                        which, and where).
/// @throws _com_error with E_INVALIDARG when the path holds a zero byte, or
///         E_POINTER when the cursor has no document (its creation failed).
/// @par Thread rule
/// A reader; the cursor and all its copies must be used by this thread alone
/// during the call.
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_getXMLCode(CString xmlFilePath, CXmlCursor cursor);

/// Reads the NUMBER attribute of a VERSION root.
///
/// @param[in]  xmlFilePath the device directory file; only read.
/// @param[out] versionOut  emptied first, then the NUMBER attribute of the
///                         first top-level VERSION element; stays empty for
///                         a missing or unloadable file, another root, or no
///                         NUMBER.
/// @retval DIR_RESULT_SUCCESS always.
/// @throws _com_error with E_INVALIDARG when the path holds a zero byte.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_getVersion(CString xmlFilePath, CString& versionOut);

/// Appends a DEVICE with its DEVICEID and NAME to the directory.
///
/// @param[in] xmlFilePath  the device directory file.
/// @param[in] deviceType   the device's deviceType attribute (written also
///                         when empty).
/// @param[in] deviceId     text of the device's DEVICEID; not checked for
///                         uniqueness.
/// @param[in] deviceName   text of the device's NAME.
/// @param[in] deviceStatus empty: the device goes into the DEVICES root;
///                         given: it becomes the deviceStatus attribute and
///                         the device goes into a DEVICES that is the root or
///                         the root's first child element.
/// @retval DIR_RESULT_SUCCESS          the device was added as the last one.
/// @retval DIR_RESULT_NO_CONTAINER     no place for it: the root is not DEVICES
///                                     (with a status: neither the root nor its
///                                     first child element is DEVICES); the
///                                     content is unchanged.
/// @retval DIR_RESULT_FILE_NOT_LOADED  the file did not load; nothing was
///                                     written.
/// @retval DIR_RESULT_DEVICE_NOT_WRITTEN a step of writing the device failed;
///                                     what was added stays.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createDevice(CString xmlFilePath, CString deviceType,
                                                CString deviceId, CString deviceName,
                                                CString deviceStatus);

/// Plain-string form of DIR_createDevice (null reads as "").
///
/// @param[in] xmlFilePath  the device directory file.
/// @param[in] deviceType   the deviceType attribute.
/// @param[in] deviceId     text of DEVICEID.
/// @param[in] deviceName   text of NAME.
/// @param[in] deviceStatus null or "": no status, else the deviceStatus attribute.
/// @return what DIR_createDevice returns for the same strings.
/// @throws _com_error as DIR_createDevice.
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createDevice2(const char* xmlFilePath, const char* deviceType,
                                                 const char* deviceId, const char* deviceName,
                                                 const char* deviceStatus);

/// Appends a DEVICE with DEVICEID, NAME and a STATUS holding one ACTION.
///
/// Mind the order of the parameters: the action comes before the identifier.
/// A file that does not load has no container: DIR_RESULT_DEVICE_NOT_WRITTEN
/// without a status, DIR_RESULT_NO_CONTAINER with one, and nothing is written.
/// @param[in] xmlFilePath  the device directory file.
/// @param[in] deviceType   the device's deviceType attribute (written also
///                         when empty).
/// @param[in] action       text of the one ACTION in the device's STATUS.
/// @param[in] deviceId     text of the device's DEVICEID; not checked for
///                         uniqueness.
/// @param[in] deviceName   text of the device's NAME.
/// @param[in] deviceStatus empty: the device goes into the DEVICES root;
///                         given: it becomes the deviceStatus attribute and
///                         the device goes into a DEVICES that is the root or
///                         the root's first child element.
/// @retval DIR_RESULT_SUCCESS          the device was added as the last one,
///                                     with its STATUS.
/// @retval DIR_RESULT_NO_CONTAINER     with a status: neither the root nor its
///                                     first child element is DEVICES.
/// @retval DIR_RESULT_DEVICE_NOT_WRITTEN without a status: no DEVICES root
///                                     (also when the file did not load); or a
///                                     step of writing the device failed, what
///                                     was added staying.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createDeviceWithStatus(CString xmlFilePath, CString deviceType,
                                                          CString action, CString deviceId,
                                                          CString deviceName, CString deviceStatus);

/// Plain-string form of DIR_createDeviceWithStatus (null reads as "").
///
/// @param[in] xmlFilePath  the device directory file.
/// @param[in] deviceType   the deviceType attribute.
/// @param[in] action       text of the STATUS's ACTION.
/// @param[in] deviceId     text of DEVICEID.
/// @param[in] deviceName   text of NAME.
/// @param[in] deviceStatus null or "": no status, else the deviceStatus attribute.
/// @return what DIR_createDeviceWithStatus returns for the same strings.
/// @throws _com_error as DIR_createDeviceWithStatus.
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createDeviceWithStatus2(const char* xmlFilePath,
                                                           const char* deviceType,
                                                           const char* action, const char* deviceId,
                                                           const char* deviceName,
                                                           const char* deviceStatus);

/// Removes the first device with the identifier, with everything inside it.
///
/// @param[in] xmlFilePath the device directory file.
/// @param[in] deviceId    the DEVICEID text of the device to remove.
/// @retval DIR_RESULT_SUCCESS        the device was removed.
/// @retval DIR_RESULT_NO_SUCH_DEVICE no device has that identifier, or the file
///                                   did not load; the content is unchanged.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_removeDevice(CString xmlFilePath, CString deviceId);

/// Appends a SERVICE to the device's SERVICELIST.
///
/// The SERVICELIST is made directly after NAME when the device has none.
/// @param[in] xmlFilePath   the device directory file.
/// @param[in] deviceId      the DEVICEID text of the device.
/// @param[in] serviceId     text of the new SERVICEID.
/// @param[in] action        text of the service's ACTION.
/// @param[in] serviceStatus text of the service's STATUS; empty: no STATUS.
/// @retval DIR_RESULT_SUCCESS             the service was added as the last one.
/// @retval DIR_RESULT_NO_CONTAINER        the device has no child element to
///                                        work from; the content is unchanged.
/// @retval DIR_RESULT_NO_SUCH_DEVICE      no device has that identifier, or the
///                                        file did not load.
/// @retval DIR_RESULT_SERVICE_NOT_WRITTEN a step of writing the service failed;
///                                        what was added stays.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createService(CString xmlFilePath, CString deviceId,
                                                 CString serviceId, CString action,
                                                 CString serviceStatus);

/// Plain-string form of DIR_createService (null reads as "").
///
/// @param[in] xmlFilePath   the device directory file.
/// @param[in] deviceId      the DEVICEID text of the device.
/// @param[in] serviceId     text of the new SERVICEID.
/// @param[in] action        text of the service's ACTION.
/// @param[in] serviceStatus text of the service's STATUS; empty: no STATUS.
/// @return what DIR_createService returns for the same strings.
/// @throws _com_error as DIR_createService.
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createService2(const char* xmlFilePath, const char* deviceId,
                                                  const char* serviceId, const char* action,
                                                  const char* serviceStatus);

/// Removes the first SERVICE with the identifier from the device's first
/// SERVICELIST.
///
/// @param[in] xmlFilePath the device directory file.
/// @param[in] deviceId    the DEVICEID text of the device.
/// @param[in] serviceId   the SERVICEID text of the service to remove.
/// @retval DIR_RESULT_SUCCESS         the service was removed.
/// @retval DIR_RESULT_NO_SUCH_DEVICE  no device has that identifier, or the file
///                                    did not load.
/// @retval DIR_RESULT_NO_SUCH_SERVICE the device has no such service; the
///                                    content is unchanged.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_removeService(CString xmlFilePath, CString deviceId,
                                                 CString serviceId);

/// Appends an ACTION to the device's STATUS.
///
/// The STATUS is made when missing, directly after SERVICELIST, else after
/// NAME. Plain strings: null reads as "".
/// @param[in] xmlFilePath the device directory file.
/// @param[in] deviceId    the DEVICEID text of the device.
/// @param[in] action      text of the new ACTION.
/// @retval DIR_RESULT_SUCCESS           the action was appended; also when the
///                                      device has no child element, and then
///                                      nothing was added.
/// @retval DIR_RESULT_NO_SUCH_DEVICE    no device has that identifier, or the
///                                      file did not load.
/// @retval DIR_RESULT_ENTRY_NOT_WRITTEN writing the action failed.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createStatus2(const char* xmlFilePath, const char* deviceId,
                                                 const char* action);

/// Appends a top-level SETTINGS entry with SETTINGSID and ACTION to the
/// device's SETTINGSLIST.
///
/// @param[in] xmlFilePath the device directory file.
/// @param[in] deviceId    the DEVICEID text of the device.
/// @param[in] settingsId  text of the new entry's SETTINGSID.
/// @param[in] action      text of the entry's ACTION.
/// @retval DIR_RESULT_SUCCESS           the entry was added as the last one of
///                                      the device's SETTINGSLIST (made after
///                                      NAME when missing); also when the device
///                                      has no child element, and then nothing
///                                      was added.
/// @retval DIR_RESULT_NO_SUCH_DEVICE    no device has that identifier, or the
///                                      file did not load.
/// @retval DIR_RESULT_ENTRY_NOT_WRITTEN a step of writing the entry failed;
///                                      what was added stays.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createSettings(CString xmlFilePath, CString deviceId,
                                                  CString settingsId, CString action);

/// Plain-string form of DIR_createSettings (null reads as "").
///
/// @param[in] xmlFilePath the device directory file.
/// @param[in] deviceId    the DEVICEID text of the device.
/// @param[in] settingsId  text of the new entry's SETTINGSID.
/// @param[in] action      text of the entry's ACTION.
/// @return what DIR_createSettings returns for the same strings.
/// @throws _com_error as DIR_createSettings.
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createSettings2(const char* xmlFilePath, const char* deviceId,
                                                   const char* settingsId, const char* action);

/// Appends a top-level SETTINGS entry with SETTINGSID and an empty SUBMENU
/// to the device's SETTINGSLIST; DIR_createSubmenu2 fills the SUBMENU.
///
/// Plain strings: null reads as "".
/// @param[in] xmlFilePath the device directory file.
/// @param[in] deviceId    the DEVICEID text of the device.
/// @param[in] settingsId  text of the new entry's SETTINGSID.
/// @retval DIR_RESULT_SUCCESS           the entry was added as the last one of
///                                      the device's SETTINGSLIST (made after
///                                      NAME when missing); also when the device
///                                      has no child element, and then nothing
///                                      was added.
/// @retval DIR_RESULT_NO_SUCH_DEVICE    no device has that identifier, or the
///                                      file did not load.
/// @retval DIR_RESULT_ENTRY_NOT_WRITTEN a step of writing the entry failed;
///                                      what was added stays.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createSettingsWithSubmenu2(const char* xmlFilePath,
                                                              const char* deviceId,
                                                              const char* settingsId);

/// Appends a SETTINGS entry with SETTINGSID and ACTION to the SUBMENU of a
/// top-level settings entry.
///
/// The parent is the first top-level SETTINGS of the device's first
/// SETTINGSLIST whose SETTINGSID text is parentSettingsId; the first entry
/// without SETTINGSID counts as the empty identifier. Plain strings: null
/// reads as "".
/// @param[in] xmlFilePath      the device directory file.
/// @param[in] deviceId         the DEVICEID text of the device.
/// @param[in] parentSettingsId the SETTINGSID text of the top-level entry.
/// @param[in] settingsId       text of the new entry's SETTINGSID.
/// @param[in] action           text of the new entry's ACTION.
/// @retval DIR_RESULT_SUCCESS           the entry was added as the last one of
///                                      the SUBMENU; also when the parent has no
///                                      SUBMENU, and then nothing was added.
/// @retval DIR_RESULT_NO_SUCH_DEVICE    no device has that identifier, it has no
///                                      such top-level entry, or the file did
///                                      not load.
/// @retval DIR_RESULT_ENTRY_NOT_WRITTEN a step of writing the entry failed;
///                                      what was added stays.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL DIR_createSubmenu2(const char* xmlFilePath, const char* deviceId,
                                                  const char* parentSettingsId,
                                                  const char* settingsId, const char* action);

}  // extern "C"

}  // namespace zevxmlul
