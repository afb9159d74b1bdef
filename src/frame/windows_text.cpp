/*
 * Converts between 8-bit and UTF-16 text in two passes: the first system call measures, the second
 * fills a buffer of exactly that size. WidenText and NarrowText clear their output at the start
 * and swap the result in only after both passes succeed, so a failure leaves it empty. Paths go to
 * UTF-8 first and are widened from there; system messages are fetched wide and narrowed to the
 * ANSI code page.
 */
#include "frame/windows_text.h"

#include <climits>

#include "frame/code_page.h"
#include "frame/last_error.h"
#include "zevxmlul/types.h"

#include <windows.h>

namespace zevxmlul::frame {

namespace {

// Strict conversions: a byte sequence or character without a mapping fails
// instead of turning into a replacement character. Some code pages (the
// symbol and ISO-2022 ones) take no flags at all.
DWORD strictWideningFlags(UINT codePage) {
    return (codePage == 42 || codePage == 65000 || (codePage >= 50220 && codePage <= 50229) ||
            (codePage >= 57002 && codePage <= 57011))
               ? 0
               : MB_ERR_INVALID_CHARS;
}

}  // namespace

bool WidenText(std::string_view text, unsigned codePage, std::wstring& wide) {
    wide.clear();
    // The system call fails on a zero length, so empty text is settled here as a success.
    if (text.empty()) return true;
    // The call takes an int length; a larger size would not survive the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(text.size());
    const DWORD flags = strictWideningFlags(codePage);
    const int needed = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(codePage, flags, text.data(), length, result.data(), needed) !=
        needed)
        return false;
    wide.swap(result);
    return true;
}

bool NarrowText(std::wstring_view wide, unsigned codePage, std::string& text) {
    text.clear();
    if (wide.empty()) return true;
    if (wide.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(wide.size());
    // UTF-8 and UTF-7 refuse the used-default-character argument.
    const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
    const DWORD flags =
        codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : (unicode ? 0 : WC_NO_BEST_FIT_CHARS);
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = unicode ? nullptr : &usedDefault;
    const int needed = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                             nullptr, usedDefaultOut);
    // usedDefault is set when a character had no mapping and a substitute took its place; that
    // counts as failure although the call itself succeeded.
    if (needed <= 0 || usedDefault) return false;
    std::string result(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), length, result.data(), needed, nullptr,
                              usedDefaultOut) != needed ||
        usedDefault)
        return false;
    text.swap(result);
    return true;
}

bool WidenPath(const std::string& path, std::wstring& wide) {
    const ConvertedText utf8 = ToUtf8(path);
    // When ToUtf8 fails, WidenText is not reached and wide keeps what it held.
    return utf8.ok() && WidenText(utf8.view(), CP_UTF8, wide);
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide;
    if (!WidenPath(path, wide))
        RaiseFailure(ErrorKind::BadArgument, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), path,
                     std::string("the path holds bytes that code page ") + CodePageName() +
                         " does not define");
    return wide;
}

std::string SystemErrorText(unsigned long error) {
    // English like the library's own messages, else the system's language.
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of the pointer's own address and the LocalFree below.
    wchar_t* buffer = nullptr;
    DWORD length =
        ::FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                         reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0)
        length = ::FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                                  nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        std::wstring_view wide(buffer, length);
        // Strips the closing full stop along with the line break: "Access is denied.\r\n" becomes
        // "Access is denied".
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' ||
                                 wide.back() == L' ' || wide.back() == L'.'))
            wide.remove_suffix(1);
        NarrowText(wide, CP_ACP, text);
    }
    if (buffer != nullptr) ::LocalFree(buffer);
    // Reached with empty text when the system has no message for the code or NarrowText could not
    // convert it; error 5 then gives "system error 5".
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
}

}  // namespace zevxmlul::frame
