#pragma once

// Conversions between the process code page (see zevxmlul/code_page.h) and
// the UTF-8 of documents. With UTF-8 as the code page a conversion is a
// validity check and hands back the caller's own text.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zevxmlul::frame {

// The outcome of one conversion: the converted text, or the byte offset of
// the first byte that has no counterpart. When nothing had to change, the
// text is the caller's own, which must then outlive this object.
class ConvertedText {
public:
    static ConvertedText Borrowed(std::string_view text);
    static ConvertedText Owned(std::string text);
    static ConvertedText Failed(std::size_t invalidAt);

    bool ok() const { return m_invalidAt == std::string_view::npos; }
    // Offset into the input of the first byte that does not convert.
    std::size_t invalidAt() const { return m_invalidAt; }
    std::string_view view() const { return m_borrowed ? m_view : std::string_view(m_owned); }
    // Zero-terminated when the text is owned, or borrowed from a
    // zero-terminated string.
    const char* c_str() const { return m_borrowed ? m_view.data() : m_owned.c_str(); }
    std::string take() && { return m_borrowed ? std::string(m_view) : std::move(m_owned); }

private:
    std::string_view m_view;
    std::string m_owned;
    std::size_t m_invalidAt = std::string_view::npos;
    bool m_borrowed = true;
};

// 8-bit text in the calling thread's code page to UTF-8.
ConvertedText ToUtf8(std::string_view bytes);
// UTF-8 to the calling thread's code page; fails at a character the code
// page cannot represent.
ConvertedText FromUtf8(std::string_view utf8);
// FromUtf8 for a string the caller gives away: moved out as it is when the
// code page is UTF-8, which the many short values read one by one make the
// common case. Raises _com_error(ERROR_NO_UNICODE_TRANSLATION) when a
// character has no counterpart.
std::string TakeFromUtf8(std::string&& utf8);

// Whether the calling thread's 8-bit strings are UTF-8.
bool CodePageIsUtf8();
const char* CodePageName();

// Within its scope, the calling thread's 8-bit strings are UTF-8 whatever
// the process code page: for text the caller has already converted.
class Utf8Scope {
public:
    Utf8Scope();
    ~Utf8Scope();
    Utf8Scope(const Utf8Scope&) = delete;
    Utf8Scope& operator=(const Utf8Scope&) = delete;
};

// UTF-16 bytes (without their byte-order mark) to UTF-8; fails at the
// offset of an unpaired surrogate or a dangling last byte.
ConvertedText Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// --- One per platform (code_page_iconv.cpp, code_page_windows.cpp) ---------

// The name of the code page 8-bit strings are in until SetCodePage()
// chooses another: "UTF-8" on POSIX, the process's ANSI code page on Windows.
std::string DefaultCodePageName();

// Converts between one code page and UTF-8. Used by one thread at a time.
class CodePageConverter {
public:
    // Null when the platform knows no code page of that name.
    static std::unique_ptr<CodePageConverter> Open(const std::string& name);

    virtual ~CodePageConverter() = default;
    // On failure: false, with invalidAt the offset of the first byte of
    // input that did not convert.
    virtual bool ToUtf8(std::string_view bytes, std::string& utf8, std::size_t& invalidAt) = 0;
    virtual bool FromUtf8(std::string_view utf8, std::string& bytes, std::size_t& invalidAt) = 0;
};

}  // namespace zevxmlul::frame
