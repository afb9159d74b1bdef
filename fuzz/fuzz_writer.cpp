// Fuzz target for the library's own writer. The input is a document,
// optionally followed by "\n%%\n" and a program of tree edits made with
// libxml2's calls: texts side by side, empty texts, CDATA sections, comments,
// processing instructions, elements and attributes anywhere, as edits
// through the cursor can leave them. The document as loaded, and the tree
// after each edit, must be written by the writer as libxml2's saver writes
// them, wherever the writer takes them on.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dom/parsing.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"

namespace zevxmlul::fuzz {

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// What the library lets into a tree: well-formed UTF-8 of XML characters,
// with every byte the writers escape and the sequences a CDATA section
// splits at.
const char* const kPieces[] = {"",  "text", " ",  "\n", "\r",  "\t",    "<",
                               ">", "&",    "\"", "'",  "]]>", "]]",    "]",
                               "é", "€",    "😀",  "--", "?>",  "&amp;", "\r\n"};
const char* const kNames[] = {"a", "DEVICE", "b-c", "x.y", "é", "_1", "NAME"};

template <std::size_t N>
const char* Pick(const char* const (&choices)[N], std::uint8_t byte) {
    return choices[byte % N];
}

std::string Shown(const std::string& text) { return text.substr(0, 600); }

void ExpectWrittenAlike(xmlDocPtr doc, const char* when) {
    std::string written;
    if (!dom::WriteCommonTree(doc, written)) return;
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &memory, &size, "UTF-8", 1);
    const std::string saved(memory != nullptr ? reinterpret_cast<const char*>(memory) : "",
                            memory != nullptr ? static_cast<std::size_t>(size) : 0);
    xmlFree(memory);
    if (written != saved)
        Finding(std::string("the writer and libxml2 differ ") + when + ":\n" + Shown(written) +
                "\n--- libxml2 ---\n" + Shown(saved));
}

class Editor {
public:
    Editor(xmlDocPtr doc, std::string_view program) : m_doc(doc), m_program(program) {
        m_at = xmlDocGetRootElement(doc);
    }

    void run() {
        while (m_at != nullptr && !m_program.empty()) {
            edit(next());
            ExpectWrittenAlike(m_doc, "after an edit");
        }
    }

private:
    std::uint8_t next() {
        if (m_program.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(m_program.front());
        m_program.remove_prefix(1);
        return byte;
    }

    std::string text() {
        std::string value;
        for (int count = next() % 4; count > 0; --count) value += Pick(kPieces, next());
        return value;
    }

    // Linked by hand, so that texts side by side stay two nodes.
    void append(xmlNodePtr child) {
        child->parent = m_at;
        child->doc = m_doc;
        if (m_at->last == nullptr) {
            m_at->children = m_at->last = child;
            return;
        }
        child->prev = m_at->last;
        m_at->last->next = child;
        m_at->last = child;
    }

    // The child element byte chooses, or the last one when there are fewer.
    xmlNodePtr childElement(std::uint8_t byte) {
        xmlNodePtr chosen = nullptr;
        int left = byte % 8;
        for (xmlNodePtr child = m_at->children; child != nullptr; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            chosen = child;
            if (left-- == 0) break;
        }
        return chosen;
    }

    void removeChild(std::uint8_t byte) {
        xmlNodePtr child = m_at->children;
        for (int skip = byte % 8; child != nullptr && skip > 0; --skip) child = child->next;
        if (child == nullptr) return;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }

    void edit(std::uint8_t op) {
        switch (op % 11) {
        case 0:
            if (xmlNodePtr child = childElement(next())) m_at = child;
            break;
        case 1:
            if (m_at->parent != nullptr && m_at->parent->type == XML_ELEMENT_NODE)
                m_at = m_at->parent;
            break;
        case 2: {
            const std::string value = text();
            append(xmlNewDocText(m_doc, X(value.c_str())));
            break;
        }
        case 3: {
            const std::string value = text();
            append(xmlNewCDataBlock(m_doc, X(value.c_str()), static_cast<int>(value.size())));
            break;
        }
        case 4: append(xmlNewDocComment(m_doc, X(text().c_str()))); break;
        case 5: {
            const std::string value = text();
            append(xmlNewDocPI(m_doc, X("pi"), next() % 4 == 0 ? nullptr : X(value.c_str())));
            break;
        }
        case 6: append(xmlNewDocNode(m_doc, nullptr, X(Pick(kNames, next())), nullptr)); break;
        case 7: {
            const std::string value = text();
            xmlSetProp(m_at, X(Pick(kNames, next())), X(value.c_str()));
            break;
        }
        case 8: append(xmlNewDocText(m_doc, X(""))); break;
        case 9: removeChild(next()); break;
        default: m_doc->standalone = next() % 3 - 1; break;
        }
    }

    xmlDocPtr m_doc;
    std::string_view m_program;
    xmlNodePtr m_at = nullptr;
};

}  // namespace

int FuzzWriter(const std::uint8_t* data, std::size_t size) {
    std::string document;
    std::string program;
    SplitInput(data, size, document, program);
    dom::LoadFailure failure;
    bool spaceDeclared = false;
    dom::ParserInput input{std::string_view(document)};
    xmlDocPtr doc = dom::Parse(input, 0, failure, spaceDeclared);
    if (doc == nullptr) {
        doc = xmlNewDoc(X("1.0"));
        xmlDocSetRootElement(doc, xmlNewDocNode(doc, nullptr, X("r"), nullptr));
    }
    ExpectWrittenAlike(doc, "as loaded");
    Editor(doc, program).run();
    xmlFreeDoc(doc);
    return 0;
}

}  // namespace zevxmlul::fuzz

#ifndef ZEVXMLUL_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return zevxmlul::fuzz::FuzzWriter(data, size);
}
#endif
