// The library's own writer for the trees it keeps: elements, attributes,
// text, CDATA sections, comments and processing instructions. libxml2's saver
// passes every piece of output, down to single characters, through its
// output buffer's calls, and so spends most of an editing call. This writer
// gives the same bytes straight into one string; a tree with anything else
// in it is left to libxml2.

#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "dom/parsing.h"

namespace zevxmlul::dom {

namespace {

// libxml2 indents by its default step of two spaces, and no further than 60
// columns however deep the element.
constexpr int kIndentStep = 2;
constexpr int kMostIndentedLevel = 60 / kIndentStep;
constexpr char kIndentation[] = "                                                            ";
static_assert(sizeof kIndentation - 1 == kMostIndentedLevel * kIndentStep);

const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// What each byte becomes in text and in attribute values; null where it is
// written as it is.
struct Escapes {
    const char* text[256] = {};
    const char* attribute[256] = {};

    constexpr Escapes() {
        text[static_cast<unsigned char>('<')] = "&lt;";
        text[static_cast<unsigned char>('>')] = "&gt;";
        text[static_cast<unsigned char>('&')] = "&amp;";
        text[static_cast<unsigned char>('\r')] = "&#13;";
        for (int c = 0; c < 256; ++c) attribute[c] = text[c];
        attribute[static_cast<unsigned char>('"')] = "&quot;";
        attribute[static_cast<unsigned char>('\n')] = "&#10;";
        attribute[static_cast<unsigned char>('\t')] = "&#9;";
    }
};
constexpr Escapes kEscapes;

// Appends to a string kept larger than what is written, so that each piece
// costs one check of the room left instead of all of an append's work; the
// string is cut to what was written at the end. With a sink the string is a
// buffer of a fixed size, handed to the sink whenever it is full.
class Output {
public:
    Output(std::string& text, frame::ContentSink* sink) : m_text(text), m_sink(sink) {
        if (m_sink != nullptr) m_text.clear();
        m_size = m_text.size();
        m_text.resize(std::max(m_text.capacity(), m_size + (m_sink != nullptr ? kBuffer : 256)));
    }
    ~Output() { m_text.resize(m_size); }

    // Hands what the buffer holds to the sink.
    void flush() {
        if (m_sink == nullptr || m_size == 0) return;
        m_sink->Put(std::string_view(m_text.data(), m_size));
        m_size = 0;
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    template <std::size_t N>
    Output& operator+=(const char (&literal)[N]) {
        return append(literal, N - 1);
    }
    Output& operator+=(char c) {
        room(1);
        m_text[m_size++] = c;
        return *this;
    }
    Output& operator+=(const char* text) { return append(text, std::strlen(text)); }
    Output& append(const char* bytes, std::size_t length) {
        room(length);
        std::memcpy(&m_text[m_size], bytes, length);
        m_size += length;
        return *this;
    }

private:
    // A buffer this size costs a write call per 256 KiB, and no more memory
    // than a small document's text.
    static constexpr std::size_t kBuffer = std::size_t{256} << 10;

    void room(std::size_t length) {
        if (m_text.size() - m_size >= length) return;
        flush();
        if (m_text.size() - m_size < length)
            m_text.resize(std::max(2 * m_text.size(), m_size + length));
    }

    std::string& m_text;
    frame::ContentSink* m_sink;
    std::size_t m_size = 0;
};

class CommonTreeWriter {
public:
    CommonTreeWriter(xmlDocPtr doc, std::string& out, frame::ContentSink* sink)
        : m_doc(doc), m_out(out, sink) {}

    bool document() {
        if (!declaration()) return false;
        for (xmlNodePtr top = m_doc->children; top != nullptr; top = top->next) {
            if (!subtree(top)) return false;
            m_out += '\n';
        }
        m_out.flush();
        return true;
    }

private:
    bool declaration() {
        const char* version = m_doc->version != nullptr ? AsChars(m_doc->version) : "1.0";
        // libxml2 picks other quotes for a version holding these.
        if (std::strpbrk(version, "\"'") != nullptr) return false;
        m_out += "<?xml version=\"";
        m_out += version;
        m_out += "\" encoding=\"UTF-8\"";
        if (m_doc->standalone == 0) m_out += " standalone=\"no\"";
        if (m_doc->standalone == 1) m_out += " standalone=\"yes\"";
        m_out += "?>\n";
        return true;
    }

    // One top-level node and all below it, in document order without
    // recursion. Indentation stops inside an element that holds text, for
    // its whole subtree, and resumes after its end tag.
    bool subtree(xmlNodePtr top) {
        int level = 0;
        xmlNodePtr unindented = nullptr;  // the element where indentation stopped
        xmlNodePtr node = top;
        for (;;) {
            const bool indent = unindented == nullptr;
            switch (node->type) {
            case XML_ELEMENT_NODE:
                if (node != top && indent) indentTo(level);
                if (!startTag(node)) return false;
                if (node->children == nullptr) {
                    m_out += "/>";
                    break;
                }
                if (indent && holdsText(node)) unindented = node;
                m_out += unindented == nullptr ? ">\n" : ">";
                ++level;
                node = node->children;
                continue;
            case XML_TEXT_NODE:
                // Text marked to be written unescaped is libxml2's to write.
                if (node->name == xmlStringTextNoenc) return false;
                if (node->content != nullptr) escaped(node->content, kEscapes.text);
                break;
            case XML_CDATA_SECTION_NODE: cdata(node->content); break;
            case XML_COMMENT_NODE:
                if (node != top && indent) indentTo(level);
                comment(node);
                break;
            case XML_PI_NODE:
                if (node != top && indent) indentTo(level);
                instruction(node);
                break;
            default: return false;
            }
            // Up to the next node: closing each element left on the way.
            for (;;) {
                if (node == top) return true;
                if (unindented == nullptr) m_out += '\n';
                if (node->next != nullptr) {
                    node = node->next;
                    break;
                }
                node = node->parent;
                --level;
                if (unindented == nullptr) indentTo(level);
                m_out += "</";
                m_out += AsChars(node->name);
                m_out += '>';
                if (node == unindented) unindented = nullptr;
            }
        }
    }

    void comment(xmlNodePtr node) {
        if (node->content == nullptr) return;
        m_out += "<!--";
        m_out += AsChars(node->content);
        m_out += "-->";
    }

    void instruction(xmlNodePtr node) {
        m_out += "<?";
        m_out += AsChars(node->name);
        if (node->content != nullptr) {
            m_out += ' ';
            m_out += AsChars(node->content);
        }
        m_out += "?>";
    }

    bool startTag(xmlNodePtr element) {
        // Namespaces, and a parent that is not the element the walk came
        // from, are libxml2's to write.
        if (element->ns != nullptr || element->nsDef != nullptr) return false;
        if (element->children != nullptr && element->children->parent != element) return false;
        m_out += '<';
        m_out += AsChars(element->name);
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
            if (!attributeOf(attribute)) return false;
        return true;
    }

    bool attributeOf(xmlAttrPtr attribute) {
        // libxml2 writes characters beyond ASCII as references in an
        // attribute of no document, and entity references as they are.
        if (attribute->ns != nullptr || attribute->doc != m_doc) return false;
        m_out += ' ';
        m_out += AsChars(attribute->name);
        m_out += "=\"";
        for (xmlNodePtr part = attribute->children; part != nullptr; part = part->next) {
            if (part->type == XML_TEXT_NODE && part->content != nullptr)
                escaped(part->content, kEscapes.attribute);
            else if (part->type == XML_ENTITY_REF_NODE)
                return false;
        }
        m_out += '"';
        return true;
    }

    static bool holdsText(xmlNodePtr element) {
        for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
                child->type == XML_ENTITY_REF_NODE)
                return true;
        return false;
    }

    void indentTo(int level) {
        const int levels = level < kMostIndentedLevel ? level : kMostIndentedLevel;
        m_out.append(kIndentation, static_cast<std::size_t>(levels) * kIndentStep);
    }

    // Runs of bytes that stand for themselves go in whole.
    void escaped(const xmlChar* text, const char* const (&escapes)[256]) {
        const char* run = AsChars(text);
        const char* at = run;
        for (;; ++at) {
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c == '\0') break;
            if (escapes[c] == nullptr) continue;
            m_out.append(run, static_cast<std::size_t>(at - run));
            m_out += escapes[c];
            run = at + 1;
        }
        m_out.append(run, static_cast<std::size_t>(at - run));
    }

    // A "]]>" in the content ends one section after its "]]" and starts the
    // next with its ">".
    void cdata(const xmlChar* content) {
        const char* text = content != nullptr ? AsChars(content) : "";
        if (*text == '\0') {
            m_out += "<![CDATA[]]>";
            return;
        }
        const char* start = text;
        while (const char* end = std::strstr(start, "]]>")) {
            m_out += "<![CDATA[";
            m_out.append(start, static_cast<std::size_t>(end + 2 - start));
            m_out += "]]>";
            start = end + 2;
        }
        if (*start == '\0') return;
        m_out += "<![CDATA[";
        m_out += start;
        m_out += "]]>";
    }

    xmlDocPtr m_doc;
    Output m_out;
};

}  // namespace

bool WriteCommonTree(xmlDocPtr doc, std::string& out, frame::ContentSink* sink) {
    return CommonTreeWriter(doc, out, sink).document();
}

}  // namespace zevxmlul::dom
