#pragma once

/// @file
/// Umbrella header: every public type and all 39 exports.
///
/// @mainpage zevxmlul
///
/// zevxmlul keeps four kinds of small XML files for host programs: device
/// directories (DIR_, directory.h), print lists (PM_, printlist.h), lists of
/// file records read from print lists (SB_, csblist.h) and destination
/// profiles (SJP_, profiles.h). Every call loads the whole file through one
/// XML cursor (CXmlCursor, xml_cursor.h), walks or edits it, writes it back
/// and returns a result. The hand-written \ref guide "guide" shows
/// the four formats and how the calls fit together; this page states the
/// rules that hold for every call.
///
/// @section zevxmlul_results Results
/// Each export returns a result code (a named constant: DIR_RESULT_*,
/// SB_RESULT_*, SJP_RESULT_*, and the SJP_STATUS_* words of
/// SJP_NextDestination) or a bool; its doc block lists every value it gives.
/// ResultText() and ResultMeanings() give them in words. A result is an
/// ordinary outcome (not found, a file that does not load): nothing is
/// raised for it.
///
/// @section zevxmlul_failures Failures that raise
/// A call raises _com_error when it cannot do its work at all; the file it
/// was to write is then as it was, and no temporary file is left. The
/// HRESULTs (types.h):
/// - E_INVALIDARG: a string argument holds a zero byte (refused before any
///   file is touched), or a name or text XML refuses (an element name such
///   as "1st", a control character, more than about 10 MB).
/// - HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION): a string is not valid
///   in the code page, or a text read cannot be represented in it.
/// - HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION): another writer held the file
///   longer than LockTimeout().
/// - Writing a file: E_ACCESSDENIED (permission, read-only file or folder),
///   HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) (no such folder),
///   HRESULT_FROM_WIN32(ERROR_DISK_FULL) (disk or quota full),
///   HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) (name too long),
///   HRESULT_FROM_WIN32(ERROR_WRITE_FAULT) (device error), E_FAIL (other).
/// - E_FAIL: a structure XML does not allow (a second top-level element,
///   nesting deeper than 256 levels).
/// - E_POINTER: a cursor without a document (its creation failed) or without
///   the position an operation needs.
/// - E_OUTOFMEMORY: memory ran out, anywhere in the call (loading, editing,
///   writing; ErrorKind::OutOfMemory). It is never taken for a verdict on
///   the file: a file that could not be parsed for want of memory is not
///   "not well-formed", and no call starts it anew. No export, cursor
///   operation or C entry lets std::bad_alloc out; this is what they raise
///   instead.
///
/// _com_error::what() gives the HRESULT, its meaning and what failed where.
///
/// @section zevxmlul_last_error The last-failure record
/// A call that raises, that cannot load or read its file, or that finds a
/// document of another kind than it works on (ErrorKind::WrongDocument)
/// records why in a record of the calling thread: LastError() gives its kind,
/// HRESULT, result, file, line, column and reason, LastErrorMessage() the
/// "file:line:column: reason" line (last_error.h). Any other call leaves the
/// record as it was, also one that returns a failure result about the content
/// of a right document (such as DIR_RESULT_NO_SUCH_DEVICE): call
/// ClearLastError() first to tell what one call met.
///
/// @section zevxmlul_threads Threads and processes
/// - Calls on different files may run at the same time on any threads.
/// - Calls that write one file are serialised, across threads and processes,
///   by a per-file lock that each writing call holds from before it reads the
///   file until the new content has replaced it. A call waits at most
///   LockTimeout() (10 seconds unless SetLockTimeout() changes it) and then
///   raises HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION); see locking.h.
/// - Threads of one process that write one file at once commit together: the
///   calls waiting behind the lock's holder make their edits in arrival order
///   and the file is written once for them. Each gets the result it would
///   have got alone, on its own thread, and returns once its edit is durable
///   (see locking.h).
/// - Calls that only read take no lock. Every file is replaced atomically, so
///   a reader sees the whole old or the whole new file, never a part.
/// - A CXmlCursor and all its copies share one document that is not locked:
///   they belong to one thread at a time. A handle from SJP_LoadXMLFile is a
///   cursor like any other.
/// - The settings (SetCodePage(), SetLockTimeout(), SetDocumentCacheLimit(),
///   SetMessageHandler()) are process-wide; set them at start-up. The
///   last-failure record is per thread.
///
/// @section zevxmlul_ownership Who owns what
/// - Every output argument belongs to the caller; each doc block says whether
///   a list is emptied first or appended to, and what a string holds after a
///   failure.
/// - SJP_LoadXMLFile hands out a new CXmlCursor that the caller owns and
///   frees with `delete`; the library keeps no reference to it.
/// - DIR_getXMLCode takes a cursor by value: the copy shares the caller's
///   document, so the caller's cursor holds the file afterwards (its
///   positions are its own and stay where they were).
/// - Strings returned as `const char*` (ResultText(), Version(), CodePage(),
///   ErrorKindName()) are static; LastErrorMessage() is valid until the
///   thread's next failure.
///
/// @section zevxmlul_cache The document cache
/// The exports keep the documents they parsed in a per-process cache by path,
/// and use one again only while the file has the stamp it had (device, inode,
/// size, modification and status-change time): a change by any other writer
/// is seen at the next call. Calls that only read a file share its document
/// across threads without writing into it; a writing call has a document of
/// its own while it holds the file's writer lock. A cursor the
/// host holds (from SJP_LoadXMLFile, DIR_getXMLCode or ReadFromFile) owns its
/// document and never sees the cache. SetDocumentCacheLimit() bounds it (by
/// default a 32nd of the machine's memory, at least 64 MB; the latest
/// document stays whatever its size) or turns it off with 0, which a file
/// system whose stamps do not follow every change needs (document_cache.h).
///
/// @section zevxmlul_code_page Text and the code page
/// Every 8-bit string the library takes or gives (names, texts, values,
/// profile text files without a byte-order mark) is in the code page chosen
/// by SetCodePage(): by default UTF-8 on Linux and the process's ANSI code
/// page on Windows (code_page.h). Files on disk are always UTF-8; paths are
/// bytes on Linux, and on Windows are read in the code page too.

#include "zevxmlul/check.h"
#include "zevxmlul/code_page.h"
#include "zevxmlul/csblist.h"
#include "zevxmlul/directory.h"
#include "zevxmlul/document_cache.h"
#include "zevxmlul/last_error.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/profiles.h"
#include "zevxmlul/results.h"
#include "zevxmlul/types.h"
#include "zevxmlul/version.h"
#include "zevxmlul/xml_cursor.h"

/// Every type, constant and function of the library; the 39 exports are also
/// plain C symbols, without the namespace.
namespace zevxmlul {}
