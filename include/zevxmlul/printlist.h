#pragma once

/// @file
/// PM_: print lists.
///
/// A print list is a printlist root with a parameters element and, after it,
/// a files element:
/// @code{.xml}
/// <?xml version="1.0" encoding="UTF-8"?>
/// <printlist>
///   <parameters>
///     <parameter name="copies">2<flag>collate</flag></parameter>
///   </parameters>
///   <files>
///     <file sequence="1" type="ps">first.ps</file>
///   </files>
/// </printlist>
/// @endcode
/// Each function returns true for success. The two writers start a new print
/// list when the path holds none: a missing file simply becomes one; a file
/// that is there but is not well-formed XML (ErrorKind::NotWellFormed) is
/// first copied aside, and then replaced. The copy is named after the path
/// with ".unreadable" appended; when that name is taken by an earlier copy,
/// ".unreadable.1", then ".unreadable.2" and so on: the first name of that
/// row that names no file, so that no copy ever replaces another. A file that
/// did not load for any other reason (it cannot be read, memory ran out, a
/// limit of the library) is never replaced: the writer raises that failure.
/// A writer that returns false or raises leaves the file as it was.

#include "zevxmlul/types.h"

namespace zevxmlul {

/// One named parameter with its flags, as PM_AddParameter writes it.
struct CpmParameter {
    CString name;       ///< the name attribute; empty: none is written.
    CString value;      ///< the parameter's text; empty: none is written.
    CStringList flags;  ///< one flag element each, in this order.
};

/// One file entry, as PM_AddFiles writes it.
struct CpmFile {
    CString fileName;  ///< the entry's text; must not be empty.
    CString sequence;  ///< the sequence attribute; empty: none is written.
    CString fileType;  ///< the type attribute; empty: none is written.
};

extern "C" {

/// Appends a parameter element with its flags as the last child of the print
/// list's parameters.
///
/// @param[in] xmlFilePath the print list file; a missing or unloadable one is
///                        started anew (see the file's description).
/// @param[in] parameter   what to write; at least one of its name, value and
///                        flags must be given.
/// @retval true  the parameter was added and the file written.
/// @retval false nothing to add (no name, value or flag), or the file is not a
///               print list with a parameters element; the file is unchanged.
/// @throws _com_error with E_INVALIDARG when a string holds a zero byte or a
///         character XML cannot carry, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)
///         when a string is not valid in the code page,
///         HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another writer holds
///         the file longer than LockTimeout(), a read failure of a file that is
///         there but cannot be read (it is never replaced without its copy),
///         E_OUTOFMEMORY when memory ran out, the failure of a file the
///         library refuses to load, or a write failure
///         (\ref zevxmlul_failures); the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL PM_AddParameter(CString xmlFilePath, const CpmParameter& parameter);

/// Appends a file element as the last child of the print list's files.
///
/// @param[in] xmlFilePath the print list file; a missing or unloadable one is
///                        started anew (see the file's description).
/// @param[in] file        the entry; its fileName must not be empty.
/// @retval true  the file entry was added and the file written.
/// @retval false the file name is empty, or the file is not a print list with
///               files after parameters; the file is unchanged.
/// @throws _com_error as PM_AddParameter; the file is then as it was.
/// @par Thread rule
/// A writer (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL PM_AddFiles(CString xmlFilePath, const CpmFile& file);

/// Lists the text of every file element of a print list, in document order.
///
/// @param[in]  xmlFilePath the print list file; only read.
/// @param[out] fileNames   emptied first, then one entry per file element of
///                         the files element; stays empty on false.
/// @retval true  the names were read (none when files is empty).
/// @retval false the file did not load, or it has no printlist root with a
///               files element.
/// @throws _com_error with E_INVALIDARG when the path holds a zero byte.
/// @par Thread rule
/// A reader (\ref zevxmlul_threads).
ZEVXMLUL_API bool ZEVXMLUL_CALL PM_GetFileList(CString xmlFilePath, CStringList& fileNames);

}  // extern "C"

}  // namespace zevxmlul
