// The check's own pass over a file's bytes: the position of every start tag
// and the whitespace runs that loading drops.

#include "check/source_positions.h"

#include <algorithm>
#include <cstring>

#include "frame/code_page.h"

namespace zevxmlul::check {

namespace {

// Finds line and column for start tags, attributes and the encoding declaration by scanning the
// text directly. The constructor first brings UTF-16 input to UTF-8, then Scan runs a Scanner once
// over the result, which records each start tag in document order and keeps a stack of open
// elements to spot those whose white space loading drops. The position queries work afterwards
// from the recorded tags and the same text. Offsets and columns therefore count bytes of the UTF-8
// form, not of the UTF-16 input.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A colon does not end a name, so a prefixed name such as a:b is read and compared whole.
bool IsNameEnd(char c) { return IsSpace(c) || c == '=' || c == '/' || c == '>'; }

// A rest shorter than the prefix compares unequal. The offset itself must not lie past the end, or
// compare throws.
bool StartsWith(std::string_view bytes, std::size_t at, const char* prefix) {
    return bytes.compare(at, std::strlen(prefix), prefix) == 0;
}

// The content of one open element so far, as the saver and the loader see it.
struct OpenElement {
    // Index into m_tags, kept so that endTag can tell which start tag it closes.
    std::size_t tag;
    bool children = false;     // elements, comments or processing instructions
    bool data = false;         // text that is not whitespace, CDATA, references
    bool breakRun = false;     // whitespace-only text holding a line break
    bool lastWasText = false;  // what came last before the end tag
};

}  // namespace

SourcePositions::SourcePositions(std::string_view bytes, const std::string& encoding) {
    const bool bomLittle = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool bomBig = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    // Without a byte order mark, a zero byte beside the opening '<' tells UTF-16 and its byte
    // order.
    const bool zeroLittle = bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0';
    const bool zeroBig = bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<';
    // The declared encoding is the last resort. Six characters are compared, so UTF-16LE and
    // UTF-16BE match too.
    const bool wide = bomLittle || bomBig || zeroLittle || zeroBig ||
                      encoding.compare(0, 6, "UTF-16") == 0 ||
                      encoding.compare(0, 6, "utf-16") == 0;
    m_byteOrderMark =
        bomLittle || bomBig || (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0);
    if (wide) {
        // Only a real mark is cut off; the '<' that gave the encoding away belongs to the text.
        const std::size_t skip = bomLittle || bomBig ? 2 : 0;
        frame::ConvertedText utf8 = frame::Utf16ToUtf8(bytes.substr(skip), bomBig || zeroBig);
        if (utf8.ok()) m_converted = std::move(utf8).take();
        m_bytes = m_converted;
    } else {
        m_bytes = bytes;
    }
    // Has to be set before Scan, because advanceTo looks for lone carriage returns only when this
    // is true.
    m_carriageReturns = m_bytes.find('\r') != std::string_view::npos;
    Scan();
}

// The pass itself: where it stands (offset, line, the start of the line)
// and the elements open there.
class SourcePositions::Scanner {
public:
    explicit Scanner(SourcePositions& positions)
        : m_positions(positions), m_b(positions.m_bytes), m_data(m_b.data()), m_n(m_b.size()) {}

    void Run() {
        if (StartsWith(m_b, 0, "\xEF\xBB\xBF")) m_i = 3;
        // Each branch moves m_i forward, which is what ends the loop.
        while (m_i < m_n) {
            if (m_data[m_i] != '<') {
                text();
                continue;
            }
            // A '<' as the very last byte gives a zero here and goes to startTag, which then stops
            // at the end of the text.
            const char next = m_i + 1 < m_n ? m_data[m_i + 1] : '\0';
            // Comments and CDATA are tested ahead of the plain "<!" case, which would otherwise
            // scan them as a declaration.
            if (next == '!' && StartsWith(m_b, m_i, "<!--")) {
                noteChild();
                skipPast("-->");
            } else if (next == '!' && StartsWith(m_b, m_i, "<![CDATA[")) {
                if (!m_open.empty()) {
                    m_open.back().data = true;
                    m_open.back().lastWasText = true;
                }
                skipPast("]]>");
            } else if (next == '?') {
                noteChild();
                skipPast("?>");
            } else if (next == '!') {
                declaration();
            } else if (next == '/') {
                endTag();
            } else {
                startTag();
            }
        }
    }

private:
    // Counts the line breaks in [i, stop) and moves i there: a line feed,
    // or a carriage return without one after it, as the parser counts them.
    void advanceTo(std::size_t stop) {
        for (const char* c = m_data + m_i;
             (c = static_cast<const char*>(std::memchr(c, '\n', stop - (c - m_data)))) != nullptr;
             ++c) {
            ++m_line;
            m_lineStart = static_cast<std::size_t>(c - m_data) + 1;
        }
        // The byte after a carriage return is looked at even beyond stop, so a CR LF pair split by
        // stop counts once, for its line feed.
        if (m_positions.m_carriageReturns)
            for (std::size_t k = m_i; k < stop; ++k)
                if (m_data[k] == '\r' && (k + 1 >= m_n || m_data[k + 1] != '\n')) {
                    ++m_line;
                    m_lineStart = k + 1;
                }
        // Apart from the skipped byte order mark, m_i moves only here, which keeps the line count
        // in step with it.
        m_i = stop;
    }

    // To just past the next end (a literal, whose length each use fixes).
    template <std::size_t N>
    void skipPast(const char (&end)[N]) {
        // N counts the literal's closing zero, hence N - 1. If the end is not found, the scan goes
        // to the end of the text and finishes.
        const std::size_t found = m_b.find(std::string_view(end, N - 1), m_i);
        advanceTo(found == std::string_view::npos ? m_n : found + (N - 1));
    }

    // Clears lastWasText, so white space in front of a child is not taken for white space in front
    // of the end tag.
    void noteChild() {
        if (m_open.empty()) return;
        m_open.back().children = true;
        m_open.back().lastWasText = false;
    }

    // A run of text up to the next markup.
    void text() {
        const void* angle = std::memchr(m_data + m_i, '<', m_n - m_i);
        const std::size_t stop =
            angle != nullptr ? static_cast<std::size_t>(static_cast<const char*>(angle) - m_data)
                             : m_n;
        bool whitespace = true;
        bool lineBreak = false;
        // Stops at the first other character. A reference such as &#10; begins with '&' and so
        // counts as data, not as a line break.
        for (std::size_t k = m_i; k < stop && whitespace; ++k) {
            const char c = m_data[k];
            if (c == '\n' || c == '\r')
                lineBreak = true;
            else if (c != ' ' && c != '\t')
                whitespace = false;
        }
        advanceTo(stop);
        if (!m_open.empty()) {
            OpenElement& element = m_open.back();
            element.lastWasText = true;
            if (!whitespace) element.data = true;
            if (whitespace && lineBreak) element.breakRun = true;
        }
    }

    // The document type declaration: brackets and quoted literals.
    void declaration() {
        // In <!DOCTYPE a [<!ELEMENT a ANY>]> the first '>' is met at depth 1 and passed over; the
        // second, at depth 0, ends the declaration.
        int depth = 0;
        char quote = 0;
        std::size_t k = m_i + 2;
        for (; k < m_n; ++k) {
            const char c = m_data[k];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if (c == '>' && depth <= 0) {
                ++k;
                break;
            }
        }
        advanceTo(std::min(k, m_n));
    }

    void endTag() {
        skipPast(">");
        if (!m_open.empty()) {
            // Closes the innermost open element without comparing names, so it relies on properly
            // nested tags.
            const OpenElement element = m_open.back();
            m_open.pop_back();
            // "<a>\n <b/></a>" is recorded: a child, a run with a line break, no data, and no text
            // before the end tag. "<a>\n <b/>\n</a>" is not, because text comes last. Inner
            // elements are recorded before the outer ones that hold them.
            if (element.children && !element.data && element.breakRun && !element.lastWasText)
                m_positions.m_readAsIndentation.push_back(element.tag);
        }
        noteChild();
    }

    void startTag() {
        // Must come before the push below, so that it marks the parent and not the new element.
        noteChild();
        // Taken before advanceTo, so the line is that of the '<' even when the tag spans several
        // lines.
        m_positions.m_tags.push_back({m_i, m_lineStart, m_line});
        const std::size_t tag = m_positions.m_tags.size() - 1;
        // To the '>' outside quoted values.
        std::size_t k = m_i + 1;
        char quote = 0;
        for (; k < m_n; ++k) {
            const char c = m_data[k];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // A '/' inside a quoted last value does not count, since the quote then stands before the
        // '>'.
        const bool empty = k < m_n && m_data[k - 1] == '/';
        advanceTo(std::min(k + 1, m_n));
        if (!empty) m_open.push_back({tag});
    }

    // Members are initialized in this order, and m_data and m_n are taken from m_b, so m_b must
    // stay ahead of them.
    SourcePositions& m_positions;
    const std::string_view m_b;
    const char* const m_data;
    const std::size_t m_n;
    std::vector<OpenElement> m_open;
    int m_line = 1;
    std::size_t m_lineStart = 0;
    std::size_t m_i = 0;
};

void SourcePositions::Scan() { Scanner(*this).Run(); }

Position SourcePositions::TagPosition(std::size_t tag) const {
    if (tag >= m_tags.size()) return {};
    const Tag& found = m_tags[tag];
    // Both offsets count from 0 and columns from 1: a tag at offset 12 on a line starting at 10 is
    // in column 3.
    return {found.line, static_cast<int>(found.offset - found.lineStart) + 1};
}

Position SourcePositions::AttributePosition(std::size_t tag, std::string_view name) const {
    if (tag >= m_tags.size()) return {};
    const Tag& found = m_tags[tag];
    const std::string_view b = m_bytes;
    int line = found.line;
    std::size_t lineStart = found.lineStart;
    std::size_t i = found.offset + 1;
    while (i < b.size() && !IsNameEnd(b[i])) ++i;  // the element's name
    while (i < b.size() && b[i] != '>') {
        const char c = b[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= b.size() || b[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
        if (IsSpace(c) || c == '/') {
            ++i;
            continue;
        }
        const std::size_t nameStart = i;
        while (i < b.size() && !IsNameEnd(b[i])) ++i;
        if (b.substr(nameStart, i - nameStart) == name)
            return {line, static_cast<int>(nameStart - lineStart) + 1};
        // Past '=' and the quoted value, counting its line breaks.
        while (i < b.size() && b[i] != '"' && b[i] != '\'' && b[i] != '>') ++i;
        if (i >= b.size() || b[i] == '>') break;
        const char quote = b[i++];
        // Only the quote that opened the value closes it, so a '>' or an attribute's name inside a
        // value is not mistaken for markup.
        while (i < b.size() && b[i] != quote) {
            if (b[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
            ++i;
        }
        ++i;
    }
    // An attribute that is not found gets the position of its tag.
    return TagPosition(tag);
}

Position SourcePositions::EncodingDeclaration() const {
    const std::string_view b = m_bytes;
    std::size_t start = StartsWith(b, 0, "\xEF\xBB\xBF") ? 3 : 0;
    if (!StartsWith(b, start, "<?xml")) return {};
    const std::size_t end = b.find("?>", start);
    // The search ends at "?>", so the word further down in the document is not found. The cut
    // starts at 0, so the result is an offset into the whole text.
    const std::size_t at = b.substr(0, end).find("encoding", start);
    if (at == std::string_view::npos) return {};
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t k = 0; k < at; ++k)
        if (b[k] == '\n') {
            ++line;
            lineStart = k + 1;
        }
    return {line, static_cast<int>(at - lineStart) + 1};
}

}  // namespace zevxmlul::check
