// SJP_ConvertsSJPtoXML: a profile text file of sections and key lines becomes
// a destination profile file. The whole text is converted in memory first; the
// output file is replaced only when every line has converted, so a failed
// conversion leaves it as it was.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "calls/write_back_on_success.h"
#include "frame/code_page.h"
#include "frame/file_io.h"
#include "frame/last_error.h"
#include "frame/utf8.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

namespace {

// Longest line the format allows, line end not counted.
constexpr std::size_t kMaxLineLength = 149;

// One line of a profile text: its bytes and its 1-based number.
struct TextLine {
    std::string_view bytes;
    int number = 0;
};

// Hands out the lines of a profile text one by one. A text with a line feed
// anywhere has LF or CR LF line ends (a carriage return right before the
// line feed is not part of the line, one elsewhere is); a text without one,
// as written by old Mac editors, has CR line ends. The last line counts
// whether or not a line end follows it.
class ProfileTextLines {
public:
    explicit ProfileTextLines(std::string_view text)
        : m_rest(text), m_end(text.find('\n') != std::string_view::npos ? '\n' : '\r') {}

    bool Next(TextLine& line) {
        if (m_rest.empty()) return false;
        const std::size_t end = m_rest.find(m_end);
        line.bytes = m_rest.substr(0, end);
        line.number = ++m_number;
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        if (m_end == '\n' && !line.bytes.empty() && line.bytes.back() == '\r')
            line.bytes.remove_suffix(1);
        return true;
    }

private:
    std::string_view m_rest;
    char m_end;
    int m_number = 0;
};

// What a conversion is about, for its failure messages.
struct ConversionFiles {
    const CString& text;
    const CString& output;

    std::string Unchanged() const { return "; " + output + " is unchanged"; }

    // Records a failure of the line, with the output named as unchanged.
    void Refuse(const TextLine& line, int column, const std::string& why) const {
        frame::RecordFailure(ErrorKind::ConversionFailed, E_FAIL, text, why + Unchanged(),
                             line.number, column);
    }
    [[noreturn]] void Raise(HRESULT hr, int lineNumber, int column, const std::string& why) const {
        frame::RaiseFailure(ErrorKind::ConversionFailed, hr, text, why + Unchanged(), lineNumber,
                            column);
    }
};

// The bytes of a profile text file as text: after a UTF-8 byte-order mark
// they are UTF-8, after a UTF-16 one they are decoded into UTF-8, else they
// are in the code page and are converted line by line.
struct ProfileText {
    std::string bytes;
    bool inCodePage = true;
};

int LineOf(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), end));
}

ProfileText Decode(std::string raw, const ConversionFiles& files) {
    const auto startsWith = [&](std::string_view mark) {
        return std::string_view(raw).substr(0, mark.size()) == mark;
    };
    ProfileText text;
    if (startsWith("\xEF\xBB\xBF")) {
        text.bytes = raw.substr(3);
        text.inCodePage = false;
    } else if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const bool bigEndian = raw[0] == '\xFE';
        frame::ConvertedText decoded =
            frame::Utf16ToUtf8(std::string_view(raw).substr(2), bigEndian);
        if (!decoded.ok()) {
            // The line is counted in what decoded before the bad code unit.
            const std::string_view good = std::string_view(raw).substr(2, decoded.invalidAt());
            const frame::ConvertedText prefix = frame::Utf16ToUtf8(good, bigEndian);
            files.Raise(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
                        LineOf(prefix.view(), prefix.view().size()), 0,
                        "the UTF-16 text holds an unpaired surrogate or is cut short");
        }
        text.bytes = std::move(decoded).take();
        text.inCodePage = false;
    } else {
        text.bytes = std::move(raw);
    }
    return text;
}

// The line as UTF-8: converted from the code page, or checked when the file
// told it is UTF-8 already.
frame::ConvertedText LineInUtf8(const TextLine& line, const ProfileText& text,
                                const ConversionFiles& files) {
    frame::ConvertedText converted = frame::ConvertedText::Borrowed(line.bytes);
    const char* codePage = "UTF-8";
    if (text.inCodePage) {
        converted = frame::ToUtf8(line.bytes);
        codePage = frame::CodePageName();
    } else if (const std::size_t invalid = frame::FirstInvalidUtf8(line.bytes);
               invalid != std::string_view::npos) {
        converted = frame::ConvertedText::Failed(invalid);
    }
    if (!converted.ok())
        files.Raise(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), line.number,
                    static_cast<int>(converted.invalidAt()) + 1,
                    std::string("bytes that are not valid in code page ") + codePage +
                        " (name the file's code page with --code-page NAME, or SetCodePage)");
    return converted;
}

enum class LineKind { Skipped, Section, Key };

// Decided by the first character alone: no white space is skipped.
LineKind KindOf(std::string_view line) {
    if (line.empty() || line.front() == ';') return LineKind::Skipped;
    if (line.front() == '[') return LineKind::Section;
    return LineKind::Key;
}

// The line without any '[' or ']', or nothing unless exactly two were removed.
std::optional<CString> SectionTitle(std::string_view line) {
    CString title(line);
    const auto isBracket = [](char c) { return c == '[' || c == ']'; };
    title.erase(std::remove_if(title.begin(), title.end(), isBracket), title.end());
    if (line.size() - title.size() != 2) return std::nullopt;
    return title;
}

struct KeyLine {
    CString key;
    CString value;
};

// Split at the first '='; later ones belong to the value. Neither part may be
// empty, and neither is trimmed.
std::optional<KeyLine> SplitKeyLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size())
        return std::nullopt;
    return KeyLine{CString(line.substr(0, equals)), CString(line.substr(equals + 1))};
}

// A zero byte in a line is refused as in any argument: it would cut the text
// short on its way into the cursor, and XML cannot carry it anyway.
const char* CursorText(const CString& text) {
    calls::RefuseZeroByte(text, "a profile text line");
    return text.c_str();
}

// The destination profile document, built line by line: key lines go to the
// current profile, or to the root before the first section.
class ProfileDocument {
public:
    explicit ProfileDocument(CXmlCursor& cursor) : m_cursor(cursor) {}

    bool Begin() { return m_cursor.InsertElementAfter(profiles::kRootName, nullptr); }

    bool OpenProfile(const CString& title) {
        const CString elementName = profiles::ProfileElementName(title);
        if (m_inProfile) return m_cursor.InsertElementAfter(CursorText(elementName), nullptr);
        m_inProfile = m_cursor.InsertChildElementAfter(CursorText(elementName), nullptr) &&
                      m_cursor.DescendIntoChild();
        return m_inProfile;
    }

    bool AddKey(const KeyLine& line) {
        return m_cursor.InsertChildElementAfter(CursorText(line.key), CursorText(line.value));
    }

    bool InProfile() const { return m_inProfile; }

private:
    CXmlCursor& m_cursor;
    bool m_inProfile = false;
};

// Every later lookup finds a profile by the first InternalName it holds, so
// two profiles with the same one would leave the second out of reach.
class InternalNames {
public:
    void ProfileOpened() { m_named = false; }

    // The line of the profile that already has name, or 0 (and name is
    // taken for the current profile).
    int Take(const KeyLine& key, int lineNumber) {
        if (m_named || key.key != profiles::kInternalNameKey) return 0;
        m_named = true;
        const auto [taken, added] = m_lines.emplace(key.value, lineNumber);
        return added ? 0 : taken->second;
    }

private:
    std::map<CString, int> m_lines;
    bool m_named = false;
};

// Converts one line of UTF-8; false (with the failure recorded) when the
// line breaks a rule of the format.
bool ConvertLine(ProfileDocument& document, InternalNames& names, const TextLine& line,
                 std::string_view utf8, const ConversionFiles& files) {
    switch (KindOf(utf8)) {
    case LineKind::Skipped: return true;
    case LineKind::Section: {
        const std::optional<CString> title = SectionTitle(utf8);
        if (!title) {
            files.Refuse(line, 1, "a section line needs exactly one '[' and one ']'");
            return false;
        }
        names.ProfileOpened();
        if (document.OpenProfile(*title)) return true;
        files.Refuse(line, 1, "the section could not be added to the document");
        return false;
    }
    case LineKind::Key: {
        const std::optional<KeyLine> keyLine = SplitKeyLine(utf8);
        if (!keyLine) {
            files.Refuse(line, 1, "a key line needs a key, '=' and a value");
            return false;
        }
        if (document.InProfile()) {
            if (const int first = names.Take(*keyLine, line.number); first != 0) {
                files.Refuse(line, 1,
                             "InternalName \"" + keyLine->value +
                                 "\" is already that of the profile at line " +
                                 std::to_string(first));
                return false;
            }
        }
        if (document.AddKey(*keyLine)) return true;
        files.Refuse(line, 1, "the key could not be added to the document");
        return false;
    }
    }
    return false;
}

// Converts every line; false (with the failure recorded) at the first one
// that does not convert. A refusal of the cursor is raised again with the
// file and line it came from.
bool ConvertLines(ProfileDocument& document, const ProfileText& text,
                  const ConversionFiles& files) {
    InternalNames names;
    ProfileTextLines lines(text.bytes);
    for (TextLine line; lines.Next(line);) {
        if (line.bytes.size() > kMaxLineLength) {
            files.Refuse(line, static_cast<int>(kMaxLineLength) + 1,
                         "the line is longer than " + std::to_string(kMaxLineLength) + " bytes");
            return false;
        }
        const frame::ConvertedText converted = LineInUtf8(line, text, files);
        // The line is handed to the cursor in UTF-8, whatever the code page.
        const frame::Utf8Scope utf8;
        try {
            if (!ConvertLine(document, names, line, converted.view(), files)) return false;
        } catch (const _com_error& error) {
            // Memory is no fault of the line: it stays what it was.
            if (error.Error() == E_OUTOFMEMORY) throw;
            const bool recorded = LastError().hr == error.Error() && !LastError().message.empty();
            files.Raise(error.Error(), line.number, 1,
                        recorded ? LastError().message : error.what());
        }
    }
    return true;
}

// Builds the destination profile document of the whole text in cursor;
// false (with the failure recorded, where a line broke a rule) when it could
// not.
bool ConvertText(CXmlCursor& cursor, const ProfileText& text, const ConversionFiles& files) {
    ProfileDocument document(cursor);
    return document.Begin() && ConvertLines(document, text, files);
}

}  // namespace

extern "C" {

bool SJP_ConvertsSJPtoXML(CString sjpFilePath, CString xmlFilePath) try {
    calls::RefuseZeroBytes(sjpFilePath, xmlFilePath);
    const ConversionFiles files{sjpFilePath, xmlFilePath};
    std::string raw;
    if (const int error = frame::ReadWholeFile(sjpFilePath, raw); error != 0) {
        frame::RecordFailure(
            frame::ErrorMeansMissing(error) ? ErrorKind::FileMissing : ErrorKind::NotReadable,
            frame::HResultFromErrno(error), sjpFilePath,
            std::string("cannot read the profile text: ") + std::strerror(error) +
                files.Unchanged());
        return false;
    }
    const ProfileText text = Decode(std::move(raw), files);

    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        return calls::WriteBackOnSuccess(file, ConvertText(file.cursor(), text, files));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
