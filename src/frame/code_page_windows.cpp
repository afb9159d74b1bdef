// Code page conversions through the Windows code pages: 8-bit text to UTF-16
// to UTF-8 and back, with MultiByteToWideChar and WideCharToMultiByte.

#include <cctype>
#include <cstdlib>
#include <string>

#include "frame/code_page.h"
#include "frame/windows_text.h"

#include <windows.h>

namespace zevxmlul::frame {

namespace {

std::string Folded(const std::string& name) {
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_' && c != ' ')
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The number after prefix in folded, 0 when folded is not prefix + digits.
UINT NumberAfter(const std::string& folded, const char* prefix) {
    const std::string start(prefix);
    if (folded.size() <= start.size() || folded.compare(0, start.size(), start) != 0) return 0;
    UINT number = 0;
    for (std::size_t i = start.size(); i < folded.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(folded[i])) || number > 100000) return 0;
        number = number * 10 + static_cast<UINT>(folded[i] - '0');
    }
    return number;
}

// The Windows code page a name means: "windows-1252", "CP850", "IBM437",
// "ISO-8859-15", "1252", and a few names of their own; 0 for none.
UINT CodePageNumber(const std::string& name) {
    const std::string folded = Folded(name);
    struct Named {
        const char* name;
        UINT number;
    };
    static const Named kNamed[] = {
        {"ascii", 20127},   {"usascii", 20127}, {"latin1", 28591}, {"latin9", 28605},
        {"shiftjis", 932},  {"sjis", 932},      {"gbk", 936},      {"gb2312", 936},
        {"gb18030", 54936}, {"big5", 950},      {"euckr", 51949},  {"eucjp", 20932},
        {"koi8r", 20866},   {"koi8u", 21866},   {"utf7", 65000},   {"macintosh", 10000},
    };
    for (const Named& named : kNamed)
        if (folded == named.name) return named.number;
    if (UINT n = NumberAfter(folded, "iso8859"); n >= 1 && n <= 16) return 28590 + n;
    for (const char* prefix : {"windows", "cp", "ibm", ""})
        if (UINT n = NumberAfter(folded, prefix); n != 0) return n;
    return 0;
}

// The byte length of the character that starts text[i] in the code page.
std::size_t CharacterLength(UINT codePage, std::string_view text, std::size_t i) {
    return ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

std::size_t Utf8CharacterLength(std::string_view utf8, std::size_t i) {
    std::size_t length = 1;
    while (i + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Microsoft's windows-125x tables leave a few bytes of 0x80-0x9F undefined
// (0x81, 0x8D, 0x8F, 0x90 and 0x9D in windows-1252), yet MultiByteToWideChar
// turns them into the C1 control characters of the same number. Those are
// refused both ways, so that a text converts alike here and with iconv.
bool HasTableHoles(UINT codePage) { return codePage >= 1250 && codePage <= 1258; }

bool HoldsC1Control(std::wstring_view wide) {
    for (const wchar_t c : wide)
        if (c >= 0x80 && c <= 0x9F) return true;
    return false;
}

class WindowsConverter : public CodePageConverter {
public:
    explicit WindowsConverter(UINT codePage) : m_codePage(codePage) {}

    bool ToUtf8(std::string_view bytes, std::string& utf8, std::size_t& invalidAt) override {
        if (Widened(bytes, utf8)) return true;
        invalidAt = FirstFailure(
            bytes, [&](std::size_t i) { return CharacterLength(m_codePage, bytes, i); },
            [&](std::string_view piece) {
                std::string ignored;
                return Widened(piece, ignored);
            });
        return false;
    }

    bool FromUtf8(std::string_view utf8, std::string& bytes, std::size_t& invalidAt) override {
        if (Narrowed(utf8, bytes)) return true;
        invalidAt = FirstFailure(
            utf8, [&](std::size_t i) { return Utf8CharacterLength(utf8, i); },
            [&](std::string_view piece) {
                std::string ignored;
                return Narrowed(piece, ignored);
            });
        return false;
    }

private:
    bool Widened(std::string_view bytes, std::string& utf8) const {
        std::wstring wide;
        if (!WidenText(bytes, m_codePage, wide)) return false;
        if (HasTableHoles(m_codePage) && HoldsC1Control(wide)) return false;
        return NarrowText(wide, CP_UTF8, utf8);
    }

    bool Narrowed(std::string_view utf8, std::string& bytes) const {
        std::wstring wide;
        if (!WidenText(utf8, CP_UTF8, wide)) return false;
        if (HasTableHoles(m_codePage) && HoldsC1Control(wide)) return false;
        return NarrowText(wide, m_codePage, bytes);
    }

    // The offset of the first character that does not convert on its own.
    template <class Length, class Converts>
    static std::size_t FirstFailure(std::string_view text, Length length, Converts converts) {
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t n = length(i);
            if (!converts(text.substr(i, n))) return i;
            i += n;
        }
        return 0;
    }

    UINT m_codePage;
};

}  // namespace

std::string DefaultCodePageName() {
    const UINT codePage = ::GetACP();
    if (codePage == CP_UTF8) return "UTF-8";
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
    return "CP" + std::to_string(codePage);
}

std::unique_ptr<CodePageConverter> CodePageConverter::Open(const std::string& name) {
    const UINT codePage = CodePageNumber(name);
    if (codePage == 0 || codePage == CP_UTF8 || !::IsValidCodePage(codePage)) return nullptr;
    return std::make_unique<WindowsConverter>(codePage);
}

}  // namespace zevxmlul::frame
