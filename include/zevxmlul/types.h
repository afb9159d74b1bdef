#pragma once

/// @file
/// The types every other header uses: strings and lists, the HRESULT values
/// of the error model, _com_error, and the message handler.

#include <cstdint>
#include <exception>
#include <list>
#include <string>
#include <vector>

#include "zevxmlul/export.h"

// A host may already have defined these COM names as macros, as <windows.h>
// and Windows-minded code do. They are set aside while this header declares
// its own and put back at its end, so that the host's code keeps its meaning.
#pragma push_macro("HRESULT")
#undef HRESULT
#pragma push_macro("S_OK")
#undef S_OK
#pragma push_macro("S_FALSE")
#undef S_FALSE
#pragma push_macro("E_POINTER")
#undef E_POINTER
#pragma push_macro("E_OUTOFMEMORY")
#undef E_OUTOFMEMORY
#pragma push_macro("E_INVALIDARG")
#undef E_INVALIDARG
#pragma push_macro("E_FAIL")
#undef E_FAIL
#pragma push_macro("E_ABORT")
#undef E_ABORT
#pragma push_macro("E_ACCESSDENIED")
#undef E_ACCESSDENIED
#pragma push_macro("REGDB_E_CLASSNOTREG")
#undef REGDB_E_CLASSNOTREG
#pragma push_macro("HRESULT_FROM_WIN32")
#undef HRESULT_FROM_WIN32
#pragma push_macro("ERROR_FILE_NOT_FOUND")
#undef ERROR_FILE_NOT_FOUND
#pragma push_macro("ERROR_PATH_NOT_FOUND")
#undef ERROR_PATH_NOT_FOUND
#pragma push_macro("ERROR_ACCESS_DENIED")
#undef ERROR_ACCESS_DENIED
#pragma push_macro("ERROR_WRITE_FAULT")
#undef ERROR_WRITE_FAULT
#pragma push_macro("ERROR_READ_FAULT")
#undef ERROR_READ_FAULT
#pragma push_macro("ERROR_SHARING_VIOLATION")
#undef ERROR_SHARING_VIOLATION
#pragma push_macro("ERROR_HANDLE_DISK_FULL")
#undef ERROR_HANDLE_DISK_FULL
#pragma push_macro("ERROR_NOT_SUPPORTED")
#undef ERROR_NOT_SUPPORTED
#pragma push_macro("ERROR_DISK_FULL")
#undef ERROR_DISK_FULL
#pragma push_macro("ERROR_FILENAME_EXCED_RANGE")
#undef ERROR_FILENAME_EXCED_RANGE
#pragma push_macro("ERROR_DIRECTORY")
#undef ERROR_DIRECTORY
#pragma push_macro("ERROR_NO_UNICODE_TRANSLATION")
#undef ERROR_NO_UNICODE_TRANSLATION

namespace zevxmlul {

/// Result type of the COM-style error model: negative values are failures.
using HRESULT = std::int32_t;

/// @name HRESULT values
/// The values _com_error carries; \ref zevxmlul_failures tells when each is
/// raised.
/// @{

constexpr HRESULT S_OK = 0;     ///< Success; also LastError().hr when none applies.
constexpr HRESULT S_FALSE = 1;  ///< Success with a false outcome; not raised.
/// No document (its creation failed) or no position where one is needed.
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
/// Memory ran out.
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
/// A refused argument: a zero byte in a string, a name or text XML refuses.
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
/// A structure XML does not allow, or another failure without a better code.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
/// A wait for a file's lock that the host cancelled (CancelLockWaits).
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
/// The file or its folder may not be written (permission, read-only).
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
/// The document could not be created because its class is missing; the first
/// message the handler gets then is "MSXML not registered".
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

/// @}

/// Wraps a system error number in the failure HRESULT space (facility 7).
/// @param[in] error a system error number, such as ERROR_DISK_FULL.
/// @return S_OK for 0, else 0x8007XXXX with the low 16 bits of error.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error) {
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

/// @name System error numbers
/// Raised as HRESULT_FROM_WIN32(number) for file and text failures.
/// @{

constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;  ///< The file does not exist.
constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;  ///< A folder on the path does not exist.
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;   ///< Access denied (raised as E_ACCESSDENIED).
constexpr std::uint32_t ERROR_WRITE_FAULT = 29;    ///< The device failed while writing.
constexpr std::uint32_t ERROR_READ_FAULT = 30;     ///< The device failed while reading.
constexpr std::uint32_t ERROR_SHARING_VIOLATION = 32;  ///< Another writer held the file too long.
constexpr std::uint32_t ERROR_HANDLE_DISK_FULL = 39;   ///< The disk is full.
constexpr std::uint32_t ERROR_NOT_SUPPORTED =
    50;  ///< A well-formed document past a limit the library keeps against hostile input.
constexpr std::uint32_t ERROR_DISK_FULL =
    112;  ///< The disk or the quota is full, or the file too big.
constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;  ///< A path or file name is too long.
constexpr std::uint32_t ERROR_DIRECTORY = 267;  ///< A name that should be a file is a folder.
constexpr std::uint32_t ERROR_NO_UNICODE_TRANSLATION =
    1113;  ///< Text not valid in, or not representable in, the code page.

/// @}

/// The exception the library raises when the document, a position, an
/// argument, a file operation or the lock fails.
///
/// No exported function catches it: it reaches the caller, and the call that
/// raised it has left the file as it was. LastError() holds the same failure
/// with its parts apart.
class ZEVXMLUL_API _com_error : public std::exception {
public:
    /// Makes an error with an HRESULT and its cause. Never throws: without
    /// memory for the message, what() gives the HRESULT and its meaning alone.
    /// @param[in] hr    the HRESULT, a failure value.
    /// @param[in] cause what failed and where, such as "cannot replace it: /path/file.xml".
    explicit _com_error(HRESULT hr, const std::string& cause = std::string()) noexcept;

    /// Gives the HRESULT.
    /// @return the value given when the error was made.
    HRESULT Error() const noexcept { return m_hr; }
    /// Gives the message: the HRESULT in hex, its meaning and the cause.
    /// @return "HRESULT 0x80070005 (access denied): cannot write: /path/file.xml"
    ///         and the like; valid as long as the error.
    const char* what() const noexcept override;

private:
    HRESULT m_hr;
    std::string m_message;
};

/// Writes an HRESULT as the library's messages do: "0x" and eight upper-case
/// hex digits.
/// @param[in] hr Any HRESULT, success or failure.
/// @return The text, such as "0x80070005" for E_ACCESSDENIED.
/// @par Thread rule
/// May be called from any thread at any time.
ZEVXMLUL_API std::string ZEVXMLUL_CALL FormatHResult(HRESULT hr);

/// 8-bit text in the code page (SetCodePage(); by default UTF-8 on Linux and
/// the ANSI code page on Windows).
using CString = std::string;
/// A list of strings, as the exports fill and read them.
using CStringList = std::list<CString>;
/// The record list. Elements are held by value; indexed access is direct.
/// @tparam T   the element type.
/// @tparam ARG kept for source compatibility; not used.
template <class T, class ARG = const T&>
using CList = std::vector<T>;

/// Receives the two messages shown when a DOM document cannot be created.
/// @param[in] text one message, zero-terminated, without a line end.
using MessageHandler = void(ZEVXMLUL_CALL*)(const char* text);

/// Installs the handler that receives the messages shown when a cursor's
/// document cannot be created.
///
/// @param[in] handler the new handler; null restores the default, which writes
///                    the text and a newline to stderr.
/// @return the handler installed before.
/// @par Thread rule
/// Process-wide; safe from any thread. The handler may be called on any
/// thread that makes a CXmlCursor, also at the same time on several.
ZEVXMLUL_API MessageHandler ZEVXMLUL_CALL SetMessageHandler(MessageHandler handler);

}  // namespace zevxmlul

#pragma pop_macro("HRESULT")
#pragma pop_macro("S_OK")
#pragma pop_macro("S_FALSE")
#pragma pop_macro("E_POINTER")
#pragma pop_macro("E_OUTOFMEMORY")
#pragma pop_macro("E_INVALIDARG")
#pragma pop_macro("E_FAIL")
#pragma pop_macro("E_ABORT")
#pragma pop_macro("E_ACCESSDENIED")
#pragma pop_macro("REGDB_E_CLASSNOTREG")
#pragma pop_macro("HRESULT_FROM_WIN32")
#pragma pop_macro("ERROR_FILE_NOT_FOUND")
#pragma pop_macro("ERROR_PATH_NOT_FOUND")
#pragma pop_macro("ERROR_ACCESS_DENIED")
#pragma pop_macro("ERROR_WRITE_FAULT")
#pragma pop_macro("ERROR_READ_FAULT")
#pragma pop_macro("ERROR_SHARING_VIOLATION")
#pragma pop_macro("ERROR_NOT_SUPPORTED")
#pragma pop_macro("ERROR_HANDLE_DISK_FULL")
#pragma pop_macro("ERROR_DISK_FULL")
#pragma pop_macro("ERROR_FILENAME_EXCED_RANGE")
#pragma pop_macro("ERROR_DIRECTORY")
#pragma pop_macro("ERROR_NO_UNICODE_TRANSLATION")
