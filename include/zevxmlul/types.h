#pragma once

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
#pragma push_macro("ERROR_DISK_FULL")
#undef ERROR_DISK_FULL
#pragma push_macro("ERROR_FILENAME_EXCED_RANGE")
#undef ERROR_FILENAME_EXCED_RANGE
#pragma push_macro("ERROR_DIRECTORY")
#undef ERROR_DIRECTORY
#pragma push_macro("ERROR_NO_UNICODE_TRANSLATION")
#undef ERROR_NO_UNICODE_TRANSLATION

namespace zevxmlul {

// Result type of the COM-style error model: negative values are failures.
using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

// Wraps a system error number in the failure HRESULT space (facility 7).
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error) {
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

// System error numbers used for file and text failures.
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_WRITE_FAULT = 29;
constexpr std::uint32_t ERROR_READ_FAULT = 30;
constexpr std::uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr std::uint32_t ERROR_HANDLE_DISK_FULL = 39;
constexpr std::uint32_t ERROR_DISK_FULL = 112;
constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
constexpr std::uint32_t ERROR_DIRECTORY = 267;
constexpr std::uint32_t ERROR_NO_UNICODE_TRANSLATION = 1113;

// Raised by cursor operations when the document, a position or a DOM call
// fails. No exported function catches it.
class ZEVXMLUL_API _com_error : public std::exception {
public:
    explicit _com_error(HRESULT hr, const std::string& cause = std::string());

    HRESULT Error() const noexcept { return m_hr; }
    // "0x80070005: access denied: /path/file.xml" and the like.
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    HRESULT m_hr;
    std::string m_message;
};

/// Writes an HRESULT as the library's messages do: "0x" and eight upper-case
/// hex digits.
/// @param[in] hr Any HRESULT, success or failure.
/// @return The text, such as "0x80070005" for E_ACCESSDENIED.
/// Thread rule: may be called from any thread at any time.
ZEVXMLUL_API std::string FormatHResult(HRESULT hr);

// 8-bit text; UTF-8 on Linux.
using CString = std::string;
using CStringList = std::list<CString>;
// The record list. Elements are held by value; indexed access is direct.
template <class T, class ARG = const T&>
using CList = std::vector<T>;

// Receives the two messages shown when a DOM document cannot be created.
using MessageHandler = void (*)(const char* text);

// Installs a message handler and returns the previous one. A null handler
// restores the default, which writes the text and a newline to stderr.
ZEVXMLUL_API MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace zevxmlul

#pragma pop_macro("HRESULT")
#pragma pop_macro("S_OK")
#pragma pop_macro("S_FALSE")
#pragma pop_macro("E_POINTER")
#pragma pop_macro("E_OUTOFMEMORY")
#pragma pop_macro("E_INVALIDARG")
#pragma pop_macro("E_FAIL")
#pragma pop_macro("E_ACCESSDENIED")
#pragma pop_macro("REGDB_E_CLASSNOTREG")
#pragma pop_macro("HRESULT_FROM_WIN32")
#pragma pop_macro("ERROR_FILE_NOT_FOUND")
#pragma pop_macro("ERROR_PATH_NOT_FOUND")
#pragma pop_macro("ERROR_ACCESS_DENIED")
#pragma pop_macro("ERROR_WRITE_FAULT")
#pragma pop_macro("ERROR_READ_FAULT")
#pragma pop_macro("ERROR_SHARING_VIOLATION")
#pragma pop_macro("ERROR_HANDLE_DISK_FULL")
#pragma pop_macro("ERROR_DISK_FULL")
#pragma pop_macro("ERROR_FILENAME_EXCED_RANGE")
#pragma pop_macro("ERROR_DIRECTORY")
#pragma pop_macro("ERROR_NO_UNICODE_TRANSLATION")
