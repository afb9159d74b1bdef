#pragma once

#include <cstdint>
#include <exception>
#include <list>
#include <string>
#include <vector>

#include "zevxmlul/export.h"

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
