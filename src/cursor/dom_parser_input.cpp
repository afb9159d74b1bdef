// Parsing: the bytes of a document handed to libxml2's parser, and the
// parse itself.

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "cursor/dom_internal.h"
#include "cursor/dom_parsing.h"

namespace zevxmlul::dom {

namespace {

// Internal entities are expanded while parsing, under libxml2's depth and
// amplification limits, so no later text read can blow up.
// The parser's blank handling only decides which whitespace becomes a node
// at all; SkippedBlanks keeps what it skips, so nothing is lost.
constexpr int kParseOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOBLANKS |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOXINCNODE;

// An external entity is never loaded (see RefuseExternalLoads), and with
// entities substituted a reference to one would leave nothing in the tree, so
// a write-back would drop it. For such a reference substitution is turned off
// for just that reference, which makes the parser hand it to the reference
// callback: the tree keeps an entity reference node, written back as it was.
xmlEntityPtr GetEntityKeepingExternalReferences(void* context, const xmlChar* name) {
    xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
    if (entity != nullptr && entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY)
        static_cast<xmlParserCtxtPtr>(context)->replaceEntities = 0;
    return entity;
}

void KeepReference(void* context, const xmlChar* name) {
    xmlSAX2Reference(context, name);
    static_cast<xmlParserCtxtPtr>(context)->replaceEntities = 1;
}

}  // namespace

int ParserInput::next(char* buffer, std::size_t length) {
    long count = 0;
    if (m_file != nullptr) {
        count = m_file->Read(buffer, length);
        if (count < 0) {
            m_failedReading = true;
            m_readError = errno;
            return -1;
        }
    } else {
        count = static_cast<long>(std::min(length, m_memory.size()));
        std::memcpy(buffer, m_memory.data(), static_cast<std::size_t>(count));
        m_memory.remove_prefix(static_cast<std::size_t>(count));
    }
    const std::string_view piece(buffer, static_cast<std::size_t>(count));
    if (m_unitWidth == 0) m_unitWidth = codeUnitWidth(piece);
    if (holdsNul(piece)) {
        m_metNul = true;
        return -1;
    }
    if (!m_attributes.scan(piece)) {
        m_metAttributeLimit = true;
        return -1;
    }
    return static_cast<int>(count);
}

bool AttributeLimit::scan(std::string_view piece) {
    const char* c = piece.data();
    const char* const end = c + piece.size();
    // Line feeds are counted up to where a line number is needed, and for the
    // rest of the piece at its end.
    const char* counted = c;
    const auto countLinesUpTo = [&](const char* at) {
        m_line += static_cast<int>(std::count(counted, at, '\n'));
        counted = at;
    };
    const auto skipTo = [&](const char* found) { return found != nullptr ? found : end; };
    while (c != end) {
        const std::size_t left = static_cast<std::size_t>(end - c);
        // Text, values, end tags and the inside of start tags are most of a
        // document: each is passed over to its next byte that matters.
        switch (m_state) {
        case State::Text:
            c = skipTo(static_cast<const char*>(std::memchr(c, '<', left)));
            if (c == end) break;
            countLinesUpTo(c);
            m_tagLine = m_line;
            m_state = State::Open;
            ++c;
            continue;
        case State::Value:
            c = skipTo(static_cast<const char*>(std::memchr(c, m_quote, left)));
            if (c == end) break;
            m_state = State::Tag;
            ++c;
            continue;
        case State::EndTag:
            c = skipTo(static_cast<const char*>(std::memchr(c, '>', left)));
            if (c == end) break;
            m_state = State::Text;
            ++c;
            continue;
        case State::Tag:
            for (; c != end; ++c) {
                const char byte = *c;
                if (byte == '=') {
                    if (!countAttribute()) return false;
                } else if (byte == '"' || byte == '\'') {
                    m_quote = byte;
                    m_state = State::Value;
                    ++c;
                    break;
                } else if (byte == '>') {
                    m_state = State::Text;
                    ++c;
                    break;
                }
            }
            continue;
        default:
            countLinesUpTo(c);
            if (*c != '\0' && !step(*c)) return false;
            ++c;
            continue;
        }
    }
    countLinesUpTo(end);
    return true;
}

bool AttributeLimit::countAttribute() { return ++m_count <= kMaxAttributesPerElement; }

bool AttributeLimit::step(char c) {
    const bool commentOpens = m_last[0] == '<' && m_last[1] == '!' && m_last[2] == '-' && c == '-';
    m_last[0] = m_last[1];
    m_last[1] = m_last[2];
    m_last[2] = c;
    if (m_skip > 0) {
        --m_skip;
        return true;
    }
    switch (m_state) {
    case State::Text:
    case State::EndTag:
    case State::Tag:
    case State::Value: break;  // scan passes over these itself
    case State::Open:
        m_count = 0;
        m_run = 0;
        if (c == '!') {
            m_state = State::Bang;
        } else if (c == '?') {
            m_state = State::Instruction;
        } else if (c == '/') {
            m_state = State::EndTag;
        } else {
            m_state = c == '>' ? State::Text : State::Tag;
        }
        break;
    case State::Bang:
        if (c == '-') {
            m_state = State::Comment;
            m_afterComment = State::Text;
            m_skip = 1;
        } else if (c == '[') {
            m_state = State::Cdata;
            m_skip = 6;  // CDATA[
        } else {
            m_state = State::Declaration;
            m_depth = 0;
            m_quote = 0;
        }
        break;
    case State::Declaration:
        if (m_quote != 0) {
            if (c == m_quote) {
                m_quote = 0;
            } else if (c == '=' && !countAttribute()) {
                return false;
            }
        } else if (commentOpens) {
            m_state = State::Comment;
            m_afterComment = State::Declaration;
            m_run = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
            m_count = 0;
            m_tagLine = m_line;
        } else if (c == '[') {
            ++m_depth;
        } else if (c == ']') {
            --m_depth;
        } else if (c == '>' && m_depth <= 0) {
            m_state = State::Text;
        }
        break;
    case State::Comment:
    case State::Cdata:
    case State::Instruction: {
        const char closing = m_state == State::Comment ? '-' : m_state == State::Cdata ? ']' : '?';
        const int needed = m_state == State::Instruction ? 1 : 2;
        if (c == '>' && m_run >= needed) {
            m_state = m_state == State::Comment ? m_afterComment : State::Text;
            m_run = 0;
        } else {
            m_run = c == closing ? m_run + 1 : 0;
        }
        break;
    }
    }
    return true;
}

// The width of the code units of a document in a wide encoding (UTF-16 or
// UCS-4, told by a byte-order mark or the bytes of "<?"), else 1.
std::size_t ParserInput::codeUnitWidth(std::string_view start) {
    const auto starts = [&](const char* prefix, std::size_t length) {
        return start.substr(0, length) == std::string_view(prefix, length);
    };
    if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4) ||
        starts("<\0\0\0", 4))
        return 4;
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("<\0?\0", 4) ||
        starts("\0<\0?", 4))
        return 2;
    return 1;
}

// Whether a code unit made only of zero bytes ends in this piece; code
// units may straddle pieces.
bool ParserInput::holdsNul(std::string_view piece) {
    if (m_unitWidth == 1) return piece.find('\0') != std::string_view::npos;
    for (const char byte : piece) {
        m_unitAllZero = m_unitAllZero && byte == '\0';
        if (++m_unitFill < m_unitWidth) continue;
        if (m_unitAllZero) return true;
        m_unitFill = 0;
        m_unitAllZero = true;
    }
    return false;
}

xmlDocPtr Parse(ParserInput& input, int extraOptions, LoadFailure& failure, bool& spaceDeclared) {
    failure = LoadFailure();
    std::string& reason = failure.reason;
    spaceDeclared = false;
    LibxmlCallGuard guard(&failure);
    xmlParserCtxtPtr context = xmlCreateIOParserCtxt(nullptr, nullptr, &ParserInput::read, nullptr,
                                                     &input, XML_CHAR_ENCODING_NONE);
    if (context == nullptr) {
        reason = "out of memory";
        return nullptr;
    }
    xmlCtxtUseOptions(context, kParseOptions | extraOptions);
    context->sax->serror = &RecordError;
    context->sax->getEntity = &GetEntityKeepingExternalReferences;
    context->sax->reference = &KeepReference;
    SkippedBlanks blanks(context);
    t_parsingOurs = true;
    xmlParseDocument(context);
    t_parsingOurs = false;
    blanks.detach();
    xmlDocPtr doc = context->myDoc;
    // The input stops at a NUL character or a failed read, and what came
    // before may well be a whole document.
    if (input.metNul() || input.failedReading()) {
        failure.line = 0;
        failure.column = 0;
        reason =
            input.metNul() ? "the document holds a NUL character" : "the file could not be read";
    }
    if (input.metAttributeLimit()) {
        failure.line = input.attributeLimitLine();
        failure.column = 0;
        reason = "an element has more than " +
                 std::to_string(AttributeLimit::kMaxAttributesPerElement) +
                 " attributes, more than this library reads";
    }
    // An error the parser recovers from (bytes that do not decode in the
    // declared encoding, for one) leaves a document without that part: a load
    // that a write-back would turn into a loss. Namespace errors are not
    // recorded, and do not fail a load.
    const bool wellFormed =
        context->wellFormed != 0 && reason.empty() && doc != nullptr && xmlDocGetRootElement(doc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    if (!wellFormed) {
        if (doc != nullptr) xmlFreeDoc(doc);
        if (reason.empty()) reason = "the document has no root element";
        failure.cause = input.failedReading() ? LoadFailure::Cause::Unreadable
                                              : LoadFailure::Cause::NotWellFormed;
        return nullptr;
    }
    try {
        spaceDeclared = blanks.settle(doc);
    } catch (const _com_error&) {
        xmlFreeDoc(doc);
        reason = "out of memory";
        return nullptr;
    }
    return doc;
}

}  // namespace zevxmlul::dom
