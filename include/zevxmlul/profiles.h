#pragma once

/// @file
/// SJP_: destination profiles, converted from a sectioned profile text file and
/// then listed, read, walked and edited.
///
/// A destination profile file has a root (MASTER.DESTINATION.XML.FILE when
/// the library writes it) whose child elements are the profiles; each child
/// element of a profile is a key with its text as the value:
/// @code{.xml}
/// <MASTER.DESTINATION.XML.FILE>
///   <Copy_To-Folder>
///     <Description.all>Copy to a folder</Description.all>
///     <InternalName>FOLDER1</InternalName>
///     <Category>files</Category>
///   </Copy_To-Folder>
/// </MASTER.DESTINATION.XML.FILE>
/// @endcode
/// Profiles are known by the text of their first InternalName key; where two
/// share one, the first is used. A profile's element name is its title with
/// every space made '_' and every '/' made '-'. Every walk over the profiles
/// goes in document order and stops at the first profile without an
/// InternalName: the profiles after it cannot be reached.
///
/// The handle forms (SJP_GetAllDestinations, SJP_GetValue) take a cursor
/// loaded by SJP_LoadXMLFile; they clear its positions and only read it. The
/// editing functions (SJP_AddNewProfile, SJP_ModifyXMLFile) and the writers of
/// new files hold the file's writer lock (\ref zevxmlul_threads) and write it
/// only when they succeed: every other result leaves it as it was.

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

/// @name Status words of SJP_NextDestination
/// @{

/// In: give the first profile; any other value asks for the one after
/// currentInternalName.
constexpr int SJP_STATUS_FIRST = 44;
/// Out: the file did not load.
constexpr int SJP_STATUS_NOT_LOADED = 33;
/// Out: currentInternalName is the last profile; the walk is over.
constexpr int SJP_STATUS_LAST = 55;
/// Out: no profile has currentInternalName.
constexpr int SJP_STATUS_UNKNOWN = 66;

/// @}

/// @name Result codes of the integer-valued SJP_ functions
/// Values are fixed; ResultText() gives the meaning for a given function.
/// @{

/// The call did what it was asked.
constexpr int SJP_RESULT_SUCCESS = 1;
/// An argument is empty, the document has no root element or no profile, a
/// profile without InternalName stopped the walk, or a step failed; the file
/// is unchanged.
constexpr int SJP_RESULT_FAILED = 0;
/// SJP_GetAllDestinationsFromFile: the file did not load.
constexpr int SJP_RESULT_LIST_NOT_LOADED = 2;
/// SJP_AddNewProfile, SJP_ModifyXMLFile: the file did not load (missing,
/// unreadable or not well-formed).
constexpr int SJP_RESULT_NOT_LOADED = 33;
/// SJP_ModifyXMLFile: no profile has the InternalName.
constexpr int SJP_RESULT_NO_SUCH_PROFILE = 77;
/// SJP_AddNewProfile: a profile element already has the (converted) name.
constexpr int SJP_RESULT_ELEMENT_EXISTS = 88;
/// A profile already has the InternalName the call would give.
constexpr int SJP_RESULT_INTERNAL_NAME_TAKEN = 99;

/// @}

extern "C" {

/// Converts a profile text file into a destination profile file.
///
/// The text has "[Title]" section lines, each starting a profile, and
/// "key=value" lines, each adding a key to the current profile (or to the root
/// before the first section); empty lines and lines starting with ';' are
/// skipped. Nothing is trimmed. Lines end with LF or CR LF (or CR alone in a
/// text without any LF), the last one also without a line end, and may hold
/// 149 bytes. After a UTF-8 byte-order mark the text is UTF-8, after a UTF-16
/// one it is decoded; otherwise it is in the code page (SetCodePage()). Two
/// profiles may not have the same InternalName.
/// @param[in] sjpFilePath the profile text file; only read.
/// @param[in] xmlFilePath the destination profile file to create or replace;
///                        written only when every line has converted.
/// @retval true  the file was converted and written.
/// @retval false the text file could not be read, or a line is malformed: a
///               section line without exactly one '[' and one ']', a key line
///               without a key or a value, a line that is too long, an
///               InternalName that another profile already has; the output
///               file is left as it was, and LastError() names the text file,
///               line and column.
/// @throws _com_error with E_INVALIDARG when a path holds a zero byte, or a
///         title or key XML cannot take as an element name (such as "1st"),
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a line is not
///         valid in its encoding, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)
///         when another writer holds xmlFilePath longer than LockTimeout(), or
///         a write failure (\ref zevxmlul_failures); the message names the
///         line, and the output file is then as it was.
/// @par Thread rule
/// A writer of xmlFilePath (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL SJP_ConvertsSJPtoXML(CString sjpFilePath, CString xmlFilePath);

/// Writes a new destination profile file holding one profile with the seven
/// standard keys.
///
/// The keys are written in this order: Description.all, ProfileVersion,
/// InternalName, PathRegistryKey, AccessMethod, Category, SupportFileTypes.
/// @param[in] xmlFilePath      the file to create or replace; not read.
/// @param[in] profileName      the profile's title; its element name is made
///                             from it (spaces become '_', slashes '-').
/// @param[in] description      text of Description.all.
/// @param[in] profileVersion   text of ProfileVersion.
/// @param[in] internalName     text of InternalName, which identifies the
///                             profile.
/// @param[in] pathRegistryKey  text of PathRegistryKey.
/// @param[in] accessMethod     text of AccessMethod.
/// @param[in] category         text of Category.
/// @param[in] supportFileTypes text of SupportFileTypes.
/// @retval true  the file was written with the one profile.
/// @retval false an argument is empty, or a step of building the profile
///               failed; nothing was written.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or a
///         name or character XML cannot carry (a profile name such as "-Fax"),
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is not
///         valid in the code page, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)
///         when another writer holds the file longer than LockTimeout(), or a
///         write failure (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL
SJP_AddNewProfile2NewXMLFile(CString xmlFilePath, CString profileName, CString description,
                             CString profileVersion, CString internalName, CString pathRegistryKey,
                             CString accessMethod, CString category, CString supportFileTypes);

/// Loads a file into a new cursor, the handle of the handle forms.
///
/// The caller owns the handle and frees it with `delete` when done; the
/// library never keeps it. The file is read once: later changes to the file
/// are not seen through the handle.
/// @param[in]  xmlFilePath the destination profile file; only read. Any
///                         well-formed document loads.
/// @param[out] cursorOut   receives the new cursor, or null when the file is
///                         missing, unreadable or not well-formed (LastError()
///                         says which) or memory ran out. A null cursorOut
///                         itself: nothing is loaded.
/// @throws _com_error with E_INVALIDARG when the path holds a zero byte;
///         *cursorOut is then not set.
/// @par Thread rule
/// A reader; the handle then belongs to one thread at a time, like any
/// cursor (\ref zevxmlul_threads).
ZEVXMLUL_API void ZEVXMLUL_CALL SJP_LoadXMLFile(CString xmlFilePath, CXmlCursor** cursorOut);

/// Lists the InternalName text of every profile, in document order.
///
/// @param[in,out] destinations not emptied: the names are appended. On
///                             SJP_RESULT_FAILED the names before the profile
///                             that stopped the walk stay appended.
/// @param[in]     xmlFilePath  the destination profile file; only read.
/// @retval SJP_RESULT_SUCCESS         every profile's InternalName was listed.
/// @retval SJP_RESULT_FAILED          the document has no root element or no
///                                    profile, or a profile has no InternalName.
/// @retval SJP_RESULT_LIST_NOT_LOADED the file is missing, unreadable or not
///                                    well-formed.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is
///         not valid in the code page or a text read cannot be represented in
///         it.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL SJP_GetAllDestinationsFromFile(CStringList& destinations,
                                                              CString xmlFilePath);

/// Handle form of SJP_GetAllDestinationsFromFile: lists the InternalName text
/// of every profile of a loaded file.
///
/// @param[in,out] destinations not emptied: the names are appended, as by
///                             SJP_GetAllDestinationsFromFile.
/// @param[in,out] cursor       a handle from SJP_LoadXMLFile; its positions are
///                             cleared and moved, its document only read. Null
///                             gives SJP_RESULT_FAILED.
/// @retval SJP_RESULT_SUCCESS every profile's InternalName was listed.
/// @retval SJP_RESULT_FAILED  the handle is null, the document has no root
///                            element or no profile, or a profile has no
///                            InternalName.
/// @throws _com_error with HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a name read cannot be represented in the code page.
/// @par Thread rule
/// The handle (and its copies) must be used by this thread alone during the
/// call.
ZEVXMLUL_API int ZEVXMLUL_CALL SJP_GetAllDestinations(CStringList& destinations,
                                                      CXmlCursor* cursor);

/// Reads one key of one profile.
///
/// @param[in]  xmlFilePath  the destination profile file; only read.
/// @param[in]  internalName the profile, by the text of its InternalName.
/// @param[in]  key          element name of the key; "" reads the profile's
///                          first element.
/// @param[out] valueOut     the key's text (all text inside it) on true; on
///                          false " " when the profile has no such key, ""
///                          when no profile has internalName, and unchanged
///                          when the file did not load, the document has no
///                          root element or no profile, or a profile without
///                          InternalName stopped the walk.
/// @retval true  the value was read.
/// @retval false the value was not read; valueOut tells why.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is
///         not valid in the code page or a text read cannot be represented in
///         it.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL SJP_GetValueFromFile(CString xmlFilePath, CString internalName,
                                                     CString key, CString& valueOut);

/// Handle form of SJP_GetValueFromFile: reads one key of one profile of a
/// loaded file.
///
/// @param[in,out] cursor       a handle from SJP_LoadXMLFile; its positions are
///                             cleared and moved, its document only read. Null
///                             gives false with valueOut unchanged.
/// @param[in]     internalName the profile, by the text of its InternalName.
/// @param[in]     key          element name of the key; "" reads the profile's
///                             first element.
/// @param[out]    valueOut     the key's text (all text inside it) on true; on
///                             false " " when the profile has no such key, ""
///                             when no profile has internalName, and unchanged
///                             when the handle is null, the document has no
///                             root element or no profile, or a profile without
///                             InternalName stopped the walk.
/// @retval true  the value was read.
/// @retval false the value was not read; valueOut tells why.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is
///         not valid in the code page or a text read cannot be represented in
///         it.
/// @par Thread rule
/// The handle (and its copies) must be used by this thread alone during the
/// call.
ZEVXMLUL_API bool ZEVXMLUL_CALL SJP_GetValue(CXmlCursor* cursor, CString internalName, CString key,
                                             CString& valueOut);

/// Lists every element of one profile with its text.
///
/// @param[in]  xmlFilePath    the destination profile file; only read.
/// @param[in]  internalName   the profile, by the text of its InternalName.
/// @param[out] namesAndValues name, text, name, text... of every child element
///                            of the profile, in order. Left unchanged when the
///                            file does not load or has no profile; otherwise
///                            emptied first, and empty on false.
/// @retval true  every element of the profile was listed.
/// @retval false the file did not load, no profile has that InternalName, or
///               the walk stopped early (no root element, no profile, a
///               profile without InternalName).
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is
///         not valid in the code page or a text read cannot be represented in
///         it.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL SJP_GetAllValues(CString xmlFilePath, CString internalName,
                                                 CStringList& namesAndValues);

/// One step of a walk over the profiles: gives the first profile, or the one
/// after a given one.
///
/// A walk starts with status SJP_STATUS_FIRST and then passes each name it
/// got back as currentInternalName with any other status, until the call
/// returns false with SJP_STATUS_LAST. The file is loaded anew at each step.
/// When two profiles share an InternalName, a step from it always continues
/// after the first of them.
/// @param[in]     xmlFilePath         the destination profile file; only read.
/// @param[in]     currentInternalName where the walk is; not read with
///                                    SJP_STATUS_FIRST.
/// @param[out]    nextInternalName    the InternalName of the profile reached;
///                                    unchanged on false.
/// @param[in,out] status              in: SJP_STATUS_FIRST for the first
///                                    profile, any other value for the next
///                                    one. Out: unchanged on true; on false
///                                    SJP_STATUS_NOT_LOADED, SJP_STATUS_LAST,
///                                    SJP_STATUS_UNKNOWN, or unchanged when the
///                                    document has no root element or no
///                                    profile, or a profile without
///                                    InternalName stopped the walk.
/// @param[in]     key                 when not empty, the key of the profile
///                                    reached to read as well.
/// @param[out]    valueOut            the text of key on true when the profile
///                                    has it; unchanged otherwise.
/// @retval true  the profile was reached.
/// @retval false no profile was reached; status tells why.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is
///         not valid in the code page or a text read cannot be represented in
///         it.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads); a walk sees the file anew at each step.
ZEVXMLUL_API bool ZEVXMLUL_CALL SJP_NextDestination(CString xmlFilePath,
                                                    CString currentInternalName,
                                                    CString& nextInternalName, int& status,
                                                    CString key, CString& valueOut);

/// Adds a profile with the seven standard keys directly after the first
/// profile of a file.
///
/// The keys are those of SJP_AddNewProfile2NewXMLFile, in the same order.
/// The InternalName is checked before the element name.
/// @param[in] xmlFilePath      the destination profile file.
/// @param[in] profileName      the profile's title; its element name is made
///                             from it (spaces become '_', slashes '-').
/// @param[in] description      text of Description.all.
/// @param[in] profileVersion   text of ProfileVersion.
/// @param[in] internalName     text of InternalName, which identifies the
///                             profile.
/// @param[in] pathRegistryKey  text of PathRegistryKey.
/// @param[in] accessMethod     text of AccessMethod.
/// @param[in] category         text of Category.
/// @param[in] supportFileTypes text of SupportFileTypes.
/// @retval SJP_RESULT_SUCCESS             the profile was added and the file
///                                        saved.
/// @retval SJP_RESULT_FAILED              an argument is empty, the document
///                                        has no root element or no profile, a
///                                        profile has no InternalName, or a step
///                                        failed.
/// @retval SJP_RESULT_NOT_LOADED          the file is missing, unreadable or
///                                        not well-formed.
/// @retval SJP_RESULT_ELEMENT_EXISTS      a profile element already has the
///                                        converted name of profileName.
/// @retval SJP_RESULT_INTERNAL_NAME_TAKEN a profile already has internalName.
/// Every result but SJP_RESULT_SUCCESS leaves the file as it was.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or a
///         name or character XML cannot carry (a profile name such as "-Fax"),
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is not
///         valid in the code page, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)
///         when another writer holds the file longer than LockTimeout(), or a
///         write failure (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL SJP_AddNewProfile(CString xmlFilePath, CString profileName,
                                                 CString description, CString profileVersion,
                                                 CString internalName, CString pathRegistryKey,
                                                 CString accessMethod, CString category,
                                                 CString supportFileTypes);

/// Sets the text of one key of one profile, adding the key when the profile
/// lacks it.
///
/// The first key element named key gets newValue as its text; a profile
/// without one gets it appended as its last element. Changing InternalName
/// first checks that no profile has newValue as its InternalName.
/// @param[in] xmlFilePath  the destination profile file.
/// @param[in] internalName the profile, by the text of its InternalName.
/// @param[in] key          element name of the key; not empty.
/// @param[in] newValue     the key's new text; not empty.
/// @retval SJP_RESULT_SUCCESS             the value was set (or the key added)
///                                        and the file saved.
/// @retval SJP_RESULT_FAILED              an argument is empty, the document
///                                        has no root element or no profile, a
///                                        profile without InternalName came
///                                        before the target, or the key holds
///                                        elements rather than text.
/// @retval SJP_RESULT_NOT_LOADED          the file is missing, unreadable or
///                                        not well-formed.
/// @retval SJP_RESULT_NO_SUCH_PROFILE     no profile has internalName.
/// @retval SJP_RESULT_INTERNAL_NAME_TAKEN key is InternalName and a profile
///                                        already has newValue as its
///                                        InternalName (also the target itself).
/// Every result but SJP_RESULT_SUCCESS leaves the file as it was.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte, or a
///         name or character XML cannot carry (a profile name such as "-Fax"),
///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when a string is not
///         valid in the code page, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)
///         when another writer holds the file longer than LockTimeout(), or a
///         write failure (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API int ZEVXMLUL_CALL SJP_ModifyXMLFile(CString xmlFilePath, CString internalName,
                                                 CString key, CString newValue);

}  // extern "C"

}  // namespace zevxmlul
