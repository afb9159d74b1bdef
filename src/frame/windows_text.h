#pragma once

// Text conversions for the wide (UTF-16) Win32 calls. Windows builds only.

#include <string>
#include <string_view>

namespace zevxmlul::frame {

// The UTF-16 form of 8-bit text in the given Windows code page. Returns false
// (and leaves wide empty) when the text holds a byte sequence that the code
// page does not define.
bool WidenText(std::string_view text, unsigned codePage, std::wstring& wide);

// The 8-bit form of UTF-16 text in the given code page. Returns false when a
// character has no form in that code page.
bool NarrowText(std::wstring_view wide, unsigned codePage, std::string& text);

// The UTF-16 form of an 8-bit path, read in the code page of the library's
// 8-bit strings (see zevxmlul/code_page.h). False when the path holds bytes
// that the code page does not define.
bool WidenPath(const std::string& path, std::wstring& wide);
// WidenPath that raises _com_error (ERROR_NO_UNICODE_TRANSLATION) naming the
// path when it cannot be converted.
std::wstring WidePath(const std::string& path);

// The system's text for a Win32 error code, without the closing line break.
std::string SystemErrorText(unsigned long error);

}  // namespace zevxmlul::frame
