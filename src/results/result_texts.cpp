/*
 * Explains in English what a result number of an export means. Each table holds the meanings of
 * one export, or of several that share them, and kExports ties export names to tables. Both public
 * functions find the table by name first; ResultText then picks one text by number, while
 * ResultMeanings hands out the whole table. The name is needed because numbers are not unique
 * across exports. All of it is constant data built at compile time, so returned pointers stay
 * valid while the library is loaded and must not be freed.
 */
#include "zevxmlul/results.h"

#include <cstring>

#include "zevxmlul/csblist.h"
#include "zevxmlul/directory.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

namespace {

// Exports that return bool are listed under these numbers, so a caller passes the bool as an int:
// ResultText("PM_AddFiles", 0) gives the text for false.
constexpr int kTrue = 1;
constexpr int kFalse = 0;

// Meanings shared by several exports.
constexpr ResultMeaning kDeviceNotFound{DIR_RESULT_NO_SUCH_DEVICE, "-3",
                                        "no device has that identifier (or the file did not load)"};
constexpr ResultMeaning kEntryNotWritten{
    DIR_RESULT_ENTRY_NOT_WRITTEN, "-11",
    "a step of writing the entry failed; what was added stays"};
constexpr ResultMeaning kPrintListNotLoaded{
    SB_RESULT_NOT_LOADED, "-5",
    "the print list did not load (missing, unreadable or not well-formed)"};
// Only a text, not a whole meaning: the row of kNextDestination that uses it supplies the number
// and the label.
constexpr const char* kWalkStopped =
    "the document has no root element or no profile, or a profile without InternalName stopped the "
    "walk";

// The failure row does not mean an untouched file, since the empty document has replaced the
// former content by then.
constexpr ResultMeaning kCreateRoot[] = {
    {DIR_RESULT_SUCCESS, "1", "the file now holds an empty DEVICES root"},
    {DIR_RESULT_ROOT_NOT_CREATED, "-8",
     "the root element was not created (the empty document was still written)"},
};
// A file that did not load has no common number: it is -5 here, -2 in kCreateDevice, -3 in
// kRemoveDevice, 2 in kDestinationsFromFile and 33 in kAddProfile.
constexpr ResultMeaning kGetXmlCode[] = {
    {DIR_RESULT_SUCCESS, "1", "the file loaded into the cursor's document"},
    {DIR_RESULT_DOCUMENT_NOT_LOADED, "-5",
     "the file did not load (missing, unreadable or not well-formed)"},
};
// With a single row, the number cannot tell a missing file from a file without a version; a caller
// has to look at the version text itself.
constexpr ResultMeaning kGetVersion[] = {
    {DIR_RESULT_SUCCESS, "1",
     "always; an empty version also stands for a missing file, another root or no NUMBER "
     "attribute"},
};
// -2 and -9 differ in what is left on disk: after -2 the file is as it was, after -9 it may hold
// part of a device.
constexpr ResultMeaning kCreateDevice[] = {
    {DIR_RESULT_SUCCESS, "1", "the device was added"},
    {DIR_RESULT_NO_CONTAINER, "-1",
     "no place for the device: the root is not DEVICES (with a status: the root has no child "
     "element)"},
    {DIR_RESULT_FILE_NOT_LOADED, "-2", "the file did not load; nothing was written"},
    {DIR_RESULT_DEVICE_NOT_WRITTEN, "-9",
     "a step of writing the device failed; what was added stays"},
};
// There is no -2 row as in kCreateDevice: without a status, a file that did not load is reported
// as -9. The meaning of a number thus depends on whether the caller passed a status.
constexpr ResultMeaning kCreateDeviceWithStatus[] = {
    {DIR_RESULT_SUCCESS, "1", "the device was added, with a STATUS holding the action"},
    {DIR_RESULT_NO_CONTAINER, "-1",
     "with a status: the root has no child element to hold the device"},
    {DIR_RESULT_DEVICE_NOT_WRITTEN, "-9",
     "without a status: no DEVICES root (also when the file did not load); or a step of writing "
     "the "
     "device failed"},
};
// A shared meaning is copied into the table at compile time, so a change to kDeviceNotFound alters
// the text of every export whose table includes it.
constexpr ResultMeaning kRemoveDevice[] = {
    {DIR_RESULT_SUCCESS, "1", "the device was removed"},
    kDeviceNotFound,
};
constexpr ResultMeaning kCreateService[] = {
    {DIR_RESULT_SUCCESS, "1", "the service was added to the device's SERVICELIST"},
    {DIR_RESULT_NO_CONTAINER, "-1", "the device has no child element to work from"},
    kDeviceNotFound,
    {DIR_RESULT_SERVICE_NOT_WRITTEN, "-10",
     "a step of writing the service failed; what was added stays"},
};
// -3 and -4 tell which of the two identifiers had no match, the device's or the service's.
constexpr ResultMeaning kRemoveService[] = {
    {DIR_RESULT_SUCCESS, "1", "the service was removed"},
    kDeviceNotFound,
    {DIR_RESULT_NO_SUCH_SERVICE, "-4", "the device has no service with that identifier"},
};
// 1 does not prove that the file changed: a device without child elements gives it too. The
// settings and submenu tables below have a similar case.
constexpr ResultMeaning kCreateStatus[] = {
    {DIR_RESULT_SUCCESS, "1",
     "the action was appended (also: the device has no child element and nothing was added)"},
    kDeviceNotFound,
    kEntryNotWritten,
};
constexpr ResultMeaning kCreateSettings[] = {
    {DIR_RESULT_SUCCESS, "1",
     "the settings entry was added (also: the device has no child element and nothing was added)"},
    kDeviceNotFound,
    kEntryNotWritten,
};
// Has its own -3 row instead of kDeviceNotFound because the number also covers a device that
// exists but lacks the parent settings entry.
constexpr ResultMeaning kCreateSubmenu[] = {
    {DIR_RESULT_SUCCESS, "1",
     "the entry was added (also: the parent has no SUBMENU and nothing was added)"},
    {DIR_RESULT_NO_SUCH_DEVICE, "-3",
     "no device has that identifier, or it has no top-level settings entry parentSettingsId (or "
     "the "
     "file did not load)"},
    kEntryNotWritten,
};

constexpr ResultMeaning kAddParameter[] = {
    {kTrue, "true", "the parameter was added and the file written"},
    {kFalse, "false",
     "nothing to add (no name, value or flag), the file is not a print list with a parameters "
     "element, or the write was not confirmed; the file is unchanged"},
};
constexpr ResultMeaning kAddFiles[] = {
    {kTrue, "true", "the file entry was added and the file written"},
    {kFalse, "false",
     "the file name is empty, the file is not a print list with files after parameters, or the "
     "write was not confirmed; the file is unchanged"},
};
// An empty list of names is a success here, while kSortedRecords reports a print list without file
// entries as -6.
constexpr ResultMeaning kGetFileList[] = {
    {kTrue, "true", "the file names were read (none when files is empty)"},
    {kFalse, "false", "the file did not load, or it has no printlist root with a files element"},
};

constexpr ResultMeaning kSortBySequence[] = {
    {SB_RESULT_SUCCESS, "1", "the records were sorted (also a single record)"},
    {SB_RESULT_EMPTY_LIST, "-6", "the list is empty"},
};
// -6 is about the source list here, but about targetList in kSortListOfFileType. With a filled
// source that has no record of the type and an empty target, SB_listFilesOfType gives 1 and
// SB_sortListOfFileType gives -6.
constexpr ResultMeaning kListFilesOfType[] = {
    {SB_RESULT_SUCCESS, "1",
     "the records of that type were appended to targetList (possibly none)"},
    {SB_RESULT_EMPTY_LIST, "-6", "the source list is empty"},
};
// When targetList held records before the call, 1 is returned even if no record of the type was
// found, so it does not prove that something was appended.
constexpr ResultMeaning kSortListOfFileType[] = {
    {SB_RESULT_SUCCESS, "1",
     "the records of that type were appended to targetList, and targetList was sorted"},
    {SB_RESULT_EMPTY_LIST, "-6",
     "targetList is still empty: no record has that type and it held none before"},
};
// An empty list counts as success, unlike in kSortBySequence, where it is -6.
constexpr ResultMeaning kSortByTypeAndSequence[] = {
    {SB_RESULT_SUCCESS, "1",
     "the records were grouped and sorted (always, also for an empty list)"},
};
constexpr ResultMeaning kReadRecords[] = {
    {SB_RESULT_SUCCESS, "1", "the file entries were read (possibly none)"},
    kPrintListNotLoaded,
};
// Differs from kReadRecords for a print list that loads but has no file entry: -6 here, 1 there.
constexpr ResultMeaning kSortedRecords[] = {
    {SB_RESULT_SUCCESS, "1", "the file entries were read and sorted"},
    kPrintListNotLoaded,
    {SB_RESULT_EMPTY_LIST, "-6", "the print list holds no file entry"},
};
// -7 covers both a sequence number that no record has and a record that has the number but no file
// name.
constexpr ResultMeaning kFileGivenSequence[] = {
    {SB_RESULT_SUCCESS, "1", "the file name was found"},
    {SB_RESULT_EMPTY_LIST, "-6", "the list is empty"},
    {SB_RESULT_NO_FILE_NAME, "-7", "no record with that sequence number has a file name"},
};
// The only row is -5, so ResultText gives null for this export with 1 or any other number.
constexpr ResultMeaning kFileGivenType[] = {
    {SB_RESULT_NOT_LOADED, "-5", "always: the library does not look records up by file type"},
};

// Lists only outcomes that are returned. Text that cannot be decoded raises an error from Decode
// or LineInUtf8 instead, so it has no row. A line is too long from 150 bytes on, counted before
// conversion to UTF-8.
constexpr ResultMeaning kConvert[] = {
    {kTrue, "true", "the profile text file was converted"},
    {kFalse, "false",
     "the profile text file could not be read, or a line is malformed: a section line without "
     "exactly one [ and one ], a key line without a key or a value, a line too long, or an "
     "InternalName that another profile already has; the output file is unchanged"},
};
constexpr ResultMeaning kNewProfileFile[] = {
    {kTrue, "true", "the file was written with the one profile"},
    {kFalse, "false",
     "an argument is empty, or a step of building the profile failed; nothing was written"},
};
// The export returns a handle, not a number, so 1 stands for any handle that is not null. A caller
// has to pass 1 or 0 for it, not the handle's own value.
constexpr ResultMeaning kLoad[] = {
    {1, "a handle", "the file loaded"},
    {0, "null handle", "the file did not load (missing or not well-formed)"},
};
constexpr ResultMeaning kDestinationsFromFile[] = {
    {SJP_RESULT_SUCCESS, "1", "every profile's InternalName was listed"},
    {SJP_RESULT_FAILED, "0",
     "the document has no root element or no profile, or a profile has no InternalName (the names "
     "before it are kept)"},
    {SJP_RESULT_LIST_NOT_LOADED, "2", "the file did not load (missing or not well-formed)"},
};
// No row for 2 as in kDestinationsFromFile: this export gets a handle, and a file that did not
// load shows up as a null handle under 0.
constexpr ResultMeaning kDestinations[] = {
    {SJP_RESULT_SUCCESS, "1", "every profile's InternalName was listed"},
    {SJP_RESULT_FAILED, "0",
     "the handle is null (the file did not load), the document has no root element or no profile, "
     "or a profile has no InternalName (the names before it are kept)"},
};
// The first kFalse row sums up all causes and must stay ahead of the three that split them by
// valueOut. ResultText stops at the first match, so for 0 it gives the summary; the finer rows are
// reached only through ResultMeanings.
constexpr ResultMeaning kValueFromFile[] = {
    {kTrue, "true", "the value was read"},
    {kFalse, "false",
     "the value was not read: valueOut is \" \" when the profile has no element named key, empty "
     "when "
     "no profile has that InternalName, and unchanged when the file did not load or the walk "
     "stopped"},
    {kFalse, "false, valueOut \" \"", "the profile has no element named key"},
    {kFalse, "false, valueOut empty", "no profile has that InternalName"},
    {kFalse, "false, valueOut unchanged",
     "the file did not load, or the document has no root element or no profile, or a profile "
     "without InternalName stopped the walk"},
};
// Same layout as kValueFromFile, and the same order is needed. A null handle takes the place of
// the failed load among the cases that leave valueOut unchanged.
constexpr ResultMeaning kValue[] = {
    {kTrue, "true", "the value was read"},
    {kFalse, "false",
     "the value was not read: valueOut is \" \" when the profile has no element named key, empty "
     "when "
     "no profile has that InternalName, and unchanged when the handle is null or the walk stopped"},
    {kFalse, "false, valueOut \" \"", "the profile has no element named key"},
    {kFalse, "false, valueOut empty", "no profile has that InternalName"},
    {kFalse, "false, valueOut unchanged",
     "the handle is null (the file did not load), or the document has no root element or no "
     "profile, or a profile without InternalName stopped the walk"},
};
constexpr ResultMeaning kAllValues[] = {
    {kTrue, "true", "every element of the profile was listed"},
    {kFalse, "false",
     "the file did not load, no profile has that InternalName, or the walk stopped early (no root "
     "element, no profile, a profile without InternalName)"},
};
// 33, 55 and 66 are values of the status output, not of the result, so they appear only in labels
// and texts. ResultText("SJP_NextDestination", 55) therefore gives null; the number to pass is 0.
constexpr ResultMeaning kNextDestination[] = {
    {kTrue, "true", "the profile was reached (status unchanged)"},
    {kFalse, "false",
     "no profile was reached; status tells why: SJP_STATUS_NOT_LOADED (33) the file did not load, "
     "SJP_STATUS_LAST (55) the walk is over, SJP_STATUS_UNKNOWN (66) no profile has "
     "currentInternalName; unchanged: the document has no root element or no profile, or a profile "
     "without InternalName stopped the walk"},
    {kFalse, "false, status 33", "the file did not load"},
    {kFalse, "false, status 55", "currentInternalName is the last profile: the walk is over"},
    {kFalse, "false, status 66", "no profile has currentInternalName"},
    {kFalse, "false, status unchanged", kWalkStopped},
};
// 88 compares titles after ProfileElementName has changed them: a new profile "A B" collides with
// an element "A_B" although the titles differ. 99 is about the InternalName text and is
// independent of the title.
constexpr ResultMeaning kAddProfile[] = {
    {SJP_RESULT_SUCCESS, "1", "the profile was added and the file saved"},
    {SJP_RESULT_FAILED, "0",
     "an argument is empty, the document has no root element or no profile, a profile has no "
     "InternalName, or a step failed; the file is unchanged"},
    {SJP_RESULT_NOT_LOADED, "33", "the file did not load (missing or not well-formed)"},
    {SJP_RESULT_ELEMENT_EXISTS, "88", "a profile element already has that (converted) name"},
    {SJP_RESULT_INTERNAL_NAME_TAKEN, "99", "a profile already has that InternalName"},
};
// 77 means the search got past the last profile. A profile without InternalName ahead of the
// target ends the search early and gives 0, even when the target exists further on.
constexpr ResultMeaning kModify[] = {
    {SJP_RESULT_SUCCESS, "1", "the value was set (or the key added) and the file saved"},
    {SJP_RESULT_FAILED, "0",
     "an argument is empty, the document has no root element or no profile, a profile without "
     "InternalName came before the target, or the key holds elements rather than text; the file is "
     "unchanged"},
    {SJP_RESULT_NOT_LOADED, "33", "the file did not load (missing or not well-formed)"},
    {SJP_RESULT_NO_SUCH_PROFILE, "77", "no profile has that InternalName"},
    {SJP_RESULT_INTERNAL_NAME_TAKEN, "99",
     "key is InternalName and a profile already has newValue as its InternalName"},
};

// Ties one export name to its table. It does not own the table, and count includes the rows that
// refine a result, so it can exceed the number of distinct results.
struct ExportResults {
    const char* name;
    const ResultMeaning* meanings;
    std::size_t count;
};

// N is deduced from the array, so the count follows when a row is added or removed: kValue gives
// 5, with its three finer rows included. A plain pointer would have lost the length.
template <std::size_t N>
constexpr ExportResults Results(const char* name, const ResultMeaning (&meanings)[N]) {
    return {name, meanings, N};
}

// An export missing here is unknown to both public functions, whatever tables exist above. Names
// have to match the export's spelling letter for letter, including odd capitals as in
// "SB_getFilegivenSeq".
constexpr ExportResults kExports[] = {
    Results("DIR_createVersionAndDevices", kCreateRoot),
    Results("DIR_createVersionAndDevices2", kCreateRoot),
    Results("DIR_getXMLCode", kGetXmlCode),
    Results("DIR_getVersion", kGetVersion),
    Results("DIR_createDevice", kCreateDevice),
    Results("DIR_createDevice2", kCreateDevice),
    Results("DIR_createDeviceWithStatus", kCreateDeviceWithStatus),
    Results("DIR_createDeviceWithStatus2", kCreateDeviceWithStatus),
    Results("DIR_removeDevice", kRemoveDevice),
    Results("DIR_createService", kCreateService),
    Results("DIR_createService2", kCreateService),
    Results("DIR_removeService", kRemoveService),
    Results("DIR_createStatus2", kCreateStatus),
    Results("DIR_createSettings", kCreateSettings),
    Results("DIR_createSettings2", kCreateSettings),
    Results("DIR_createSettingsWithSubmenu2", kCreateSettings),
    Results("DIR_createSubmenu2", kCreateSubmenu),
    Results("PM_AddParameter", kAddParameter),
    Results("PM_AddFiles", kAddFiles),
    Results("PM_GetFileList", kGetFileList),
    Results("SB_sortListBySequenceNum", kSortBySequence),
    Results("SB_listFilesOfType", kListFilesOfType),
    Results("SB_sortListOfFileType", kSortListOfFileType),
    Results("SB_sortListByFileTypeAndSequenceNum", kSortByTypeAndSequence),
    Results("SB_getListOfFilesAndXMLCode", kReadRecords),
    Results("SB_getSortedCsbList", kSortedRecords),
    Results("SB_getFilegivenSeq", kFileGivenSequence),
    Results("SB_getFilegivenType", kFileGivenType),
    Results("SJP_ConvertsSJPtoXML", kConvert),
    Results("SJP_AddNewProfile2NewXMLFile", kNewProfileFile),
    Results("SJP_LoadXMLFile", kLoad),
    Results("SJP_GetAllDestinationsFromFile", kDestinationsFromFile),
    Results("SJP_GetAllDestinations", kDestinations),
    Results("SJP_GetValueFromFile", kValueFromFile),
    Results("SJP_GetValue", kValue),
    Results("SJP_GetAllValues", kAllValues),
    Results("SJP_NextDestination", kNextDestination),
    Results("SJP_AddNewProfile", kAddProfile),
    Results("SJP_ModifyXMLFile", kModify),
};

const ExportResults* FindExportResults(const char* exportName) {
    // Has to come before the loop, because strcmp must not be given a null pointer.
    if (exportName == nullptr) return nullptr;
    for (const ExportResults& entry : kExports)
        if (std::strcmp(entry.name, exportName) == 0) return &entry;
    return nullptr;
}

}  // namespace

// Null means either that the export is unknown or that its table has no row for the number, so a
// caller must check before printing the text.
const char* ResultText(const char* exportName, int result) noexcept {
    const ExportResults* entry = FindExportResults(exportName);
    if (entry == nullptr) return nullptr;
    // The plain meaning of a value comes before the ones an output refines.
    for (std::size_t i = 0; i < entry->count; ++i)
        if (entry->meanings[i].result == result) return entry->meanings[i].text;
    return nullptr;
}

const ResultMeaning* ResultMeanings(const char* exportName, std::size_t* count) noexcept {
    const ExportResults* entry = FindExportResults(exportName);
    // Written for an unknown export too, as 0, so a loop up to count never touches the null
    // pointer returned with it. A caller that passes no count gets no length from elsewhere, since
    // the table has no end marker.
    if (count != nullptr) *count = entry == nullptr ? 0 : entry->count;
    return entry == nullptr ? nullptr : entry->meanings;
}

}  // namespace zevxmlul
