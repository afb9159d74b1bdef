// SJP_ConvertsSJPtoXML: a profile text file of sections and key lines becomes
// a destination profile file. The whole text is converted in memory first; the
// output file is replaced only when every line has converted, so a failed
// conversion leaves it as it was.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frame/edited_file.h"
#include "frame/file_io.h"
#include "frame/string_arguments.h"
#include "profiles/profile_walk.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul {

namespace {

// Longest line the format allows, line end not counted.
constexpr std::size_t kMaxLineLength = 149;

// Hands out the lines of a profile text one by one. A line is what stands
// before a line feed, without a carriage return right before it; text after
// the last line feed is no line.
class ProfileTextLines {
public:
    enum class Read { Line, End, TooLong };

    explicit ProfileTextLines(std::string_view text) : m_rest(text) {}

    Read Next(std::string_view& line) {
        const std::size_t feed = m_rest.find('\n');
        if (feed == std::string_view::npos) return Read::End;
        line = m_rest.substr(0, feed);
        m_rest.remove_prefix(feed + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line.size() > kMaxLineLength ? Read::TooLong : Read::Line;
    }

private:
    std::string_view m_rest;
};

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
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size()) return std::nullopt;
    return KeyLine{CString(line.substr(0, equals)), CString(line.substr(equals + 1))};
}

// A zero byte in a line is refused as in any argument: it would cut the text
// short on its way into the cursor, and XML cannot carry it anyway.
const char* CursorText(const CString& text) {
    frame::RefuseZeroByte(text, "a profile text line");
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

private:
    CXmlCursor& m_cursor;
    bool m_inProfile = false;
};

bool ConvertLine(ProfileDocument& document, std::string_view line) {
    switch (KindOf(line)) {
    case LineKind::Skipped:
        return true;
    case LineKind::Section: {
        const std::optional<CString> title = SectionTitle(line);
        return title && document.OpenProfile(*title);
    }
    case LineKind::Key: {
        const std::optional<KeyLine> keyLine = SplitKeyLine(line);
        return keyLine && document.AddKey(*keyLine);
    }
    }
    return false;
}

}  // namespace

extern "C" {

bool SJP_ConvertsSJPtoXML(CString sjpFilePath, CString xmlFilePath) {
    frame::RefuseZeroBytes(sjpFilePath, xmlFilePath);
    std::string text;
    if (frame::ReadWholeFile(sjpFilePath, text) != 0) return false;

    frame::EditedFile file(xmlFilePath);
    ProfileDocument document(file.cursor());
    if (!document.Begin()) return false;

    ProfileTextLines lines(text);
    std::string_view line;
    for (;;) {
        const ProfileTextLines::Read read = lines.Next(line);
        if (read == ProfileTextLines::Read::End) break;
        if (read == ProfileTextLines::Read::TooLong) return false;
        if (!ConvertLine(document, line)) return false;
    }

    file.WriteBack();
    return true;
}

}  // extern "C"

}  // namespace zevxmlul
