// The file check's read-only view: one read of the file, the library's own
// parse of those bytes, the elements flattened in document order, and the
// validation of the tree against a schema parsed once per process.

#include "dom/check_view.h"

#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "dom/internal.h"
#include "dom/parsing.h"
#include "frame/file_io.h"
#include "frame/last_error.h"

namespace zevxmlul::dom {

struct CheckView::Tree {
    xmlDocPtr doc = nullptr;
    std::vector<xmlNodePtr> nodes;  // the view's elements, by index
    ~Tree() {
        // The index goes first: freed after the tree's many small blocks, a
        // block this large would have the allocator sort all of them at
        // once, which a plain load never pays.
        std::vector<xmlNodePtr>().swap(nodes);
        if (doc != nullptr) xmlFreeDoc(doc);
    }
};

namespace {

bool IsXmlSpaceAttribute(xmlAttrPtr attribute) {
    return attribute->ns != nullptr && attribute->ns->prefix != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(attribute->ns->prefix), "xml") == 0 &&
           std::strcmp(reinterpret_cast<const char*>(attribute->name), "space") == 0;
}

std::string_view View(const xmlChar* text) {
    return text == nullptr ? std::string_view()
                           : std::string_view(reinterpret_cast<const char*>(text));
}

bool IsBlank(const xmlChar* text) {
    for (; text != nullptr && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// A name as the view gives it: the tree's own when it has no prefix, else
// put together in strings.
std::string_view NameOf(const xmlChar* name, xmlNsPtr ns, std::deque<std::string>& strings) {
    if (ns == nullptr || ns->prefix == nullptr) return View(name);
    return strings.emplace_back(QualifiedName(name, ns));
}

// An attribute's value: its one text node's, else put together in strings.
std::string_view ValueOf(xmlAttrPtr attribute, CheckView::TextCopies& copies,
                         std::deque<std::string>& strings) {
    xmlNodePtr text = attribute->children;
    if (text == nullptr) return {};
    if (text->next == nullptr && text->type == XML_TEXT_NODE)
        return copies.Copy(View(text->content));
    return strings.emplace_back(
        TakeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute))));
}

// Fills element from node; its links are set by the walk.
void Describe(xmlNodePtr node, bool inheritedPreserve, ViewElement& element,
              std::vector<CheckView::Attribute>& attributes, CheckView::TextCopies& copies,
              std::deque<std::string>& strings) {
    element.name = NameOf(node->name, node->ns, strings);
    element.line = static_cast<int>(node->line);
    element.xmlSpacePreserve = inheritedPreserve;
    element.firstAttribute = static_cast<int>(attributes.size());
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        const std::string_view value = ValueOf(attribute, copies, strings);
        if (IsXmlSpaceAttribute(attribute)) element.xmlSpacePreserve = value == "preserve";
        attributes.emplace_back(NameOf(attribute->name, attribute->ns, strings), value);
        ++element.attributeCount;
    }
    element.inNamespace = node->ns != nullptr;
    xmlNodePtr only = node->children;
    element.hasSoleText =
        only == nullptr || (only->next == nullptr &&
                            (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE));
    if (only != nullptr && element.hasSoleText) element.soleText = copies.Copy(View(only->content));
}

// Notes on element what a child node that is no element says of its
// content. The walk meets each child once, in document order.
void NoteChild(xmlNodePtr child, ViewElement& element) {
    switch (child->type) {
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    case XML_CDATA_SECTION_NODE:
        element.ownCData = true;
        element.ownData = element.ownData || !IsBlank(child->content);
        break;
    case XML_TEXT_NODE: element.ownData = element.ownData || !IsBlank(child->content); break;
    default: element.otherNodes = true; break;
    }
}

// Whether bytes hold text (not empty), looked for by its last character:
// in markup, a search by the first one stops at every '>' when the check
// looks for "></", by the last one only at a '/', about half as often.
bool Holds(std::string_view bytes, std::string_view text) {
    const std::size_t before = text.size() - 1;
    const char* const start = bytes.data();
    const char* const end = start + bytes.size();
    for (const char* at = start + std::min(before, bytes.size()); at < end; ++at) {
        at = static_cast<const char*>(
            std::memchr(at, text.back(), static_cast<std::size_t>(end - at)));
        if (at == nullptr) return false;
        // What comes before is a character or two: compared here, not
        // through a call of memcmp at every stop.
        // What comes before is a character or two: compared here, not
        // through a call of memcmp at every stop.
        std::size_t same = 0;
        while (same < before && (at - before)[same] == text[same]) ++same;
        if (same == before) return true;
    }
    return false;
}

// The processed schemas of this process, by name: parsed on first use and
// never changed after, so that validation contexts on any thread share them.
// The store lives as long as the process, past the destruction of statics,
// so that no check running at exit finds it gone.
class SchemaStore {
public:
    static xmlSchemaPtr Get(std::string_view text, const std::string& name) {
        static SchemaStore* const store = new SchemaStore();
        std::lock_guard<std::mutex> lock(store->m_mutex);
        auto found = store->m_schemas.find(name);
        if (found != store->m_schemas.end()) return found->second;
        xmlSchemaPtr schema = Parse(text, name);
        try {
            store->m_schemas.emplace(name, schema);
        } catch (...) {
            xmlSchemaFree(schema);
            throw;
        }
        return schema;
    }

private:
    static xmlSchemaPtr Parse(std::string_view text, const std::string& name) {
        LibxmlCallGuard guard;
        xmlSchemaParserCtxtPtr context =
            xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
        if (context == nullptr) Raise(E_OUTOFMEMORY, "cannot read the schema " + name);
        // A schema of ours imports nothing; should one try, the loader
        // refuses while this is set.
        t_parsingOurs = true;
        xmlSchemaPtr schema = xmlSchemaParse(context);
        t_parsingOurs = false;
        xmlSchemaFreeParserCtxt(context);
        // A schema parsed short of memory may lack a part: it is never kept.
        if (guard.memoryFailed()) {
            if (schema != nullptr) xmlSchemaFree(schema);
            Raise(E_OUTOFMEMORY, "cannot read the schema " + name);
        }
        if (schema == nullptr) Raise(E_FAIL, "the schema " + name + " does not parse");
        return schema;
    }

    std::mutex m_mutex;
    std::map<std::string, xmlSchemaPtr> m_schemas;
};

struct ValidationSink {
    std::vector<std::pair<xmlNodePtr, SchemaFinding>> findings;
};

void CollectSchemaError(void* context, xmlErrorPtr error) {
    auto* sink = static_cast<ValidationSink*>(context);
    if (error == nullptr || error->level == XML_ERR_WARNING) return;
    // Memory is no verdict on the file: the validation is void.
    if (error->code == XML_ERR_NO_MEMORY) {
        NoteMemoryFailure();
        return;
    }
    SchemaFinding finding;
    finding.line = error->line;
    finding.message = error->message != nullptr ? error->message : "";
    while (!finding.message.empty() &&
           (finding.message.back() == '\n' || finding.message.back() == ' '))
        finding.message.pop_back();
    xmlNodePtr node = static_cast<xmlNodePtr>(error->node);
    if (node != nullptr && node->type == XML_ATTRIBUTE_NODE) {
        finding.attribute = QualifiedName(node->name, reinterpret_cast<xmlAttrPtr>(node)->ns);
        node = node->parent;
    } else {
        // Errors about an attribute name its element as their node, and the
        // attribute in the message: "Element 'e', attribute 'a': ...".
        constexpr std::string_view kMark = "', attribute '";
        const std::size_t mark = finding.message.find(kMark);
        if (finding.message.rfind("Element '", 0) == 0 && mark != std::string::npos) {
            const std::size_t from = mark + kMark.size();
            const std::size_t to = finding.message.find('\'', from);
            if (to != std::string::npos)
                finding.attribute = finding.message.substr(from, to - from);
        }
    }
    sink->findings.emplace_back(node, std::move(finding));
}

}  // namespace

namespace {

// Files up to this size are read into memory before they are parsed; a
// larger one is parsed as it is read, as every call loads it, and read
// again only when its bytes are needed.
constexpr std::size_t kReadFirstBytes = 1 << 20;

void NoteFailure(int error, LoadFailure& failure) {
    failure.cause = frame::ErrorMeansMissing(error) ? LoadFailure::Cause::Missing
                                                    : LoadFailure::Cause::Unreadable;
    failure.error = error;
    failure.reason = std::strerror(error);
}

}  // namespace

CheckView::CheckView(const std::string& path) : m_tree(new Tree()), m_path(path) {
    bool readFirst = false;
    if (!parseFile(readFirst)) return;
    m_loaded = true;
    noteEncoding(readFirst);
    listElements();
}

bool CheckView::parseFile(bool& readFirst) {
    frame::FileReader file;
    int error = file.Open(m_path);
    m_stamp = file.Stamp();
    readFirst = error == 0 && file.Size() <= kReadFirstBytes;
    if (readFirst) error = file.ReadRest(m_bytes);
    if (error != 0) {
        NoteFailure(error, m_failure);
        return false;
    }
    bool spaceDeclared = false;
    if (readFirst) {
        m_bytesRead = true;
        ParserInput input{std::string_view(m_bytes)};
        m_tree->doc = Parse(input, 0, m_failure, spaceDeclared);
    } else {
        ParserInput input(file);
        m_tree->doc = Parse(input, 0, m_failure, spaceDeclared);
        if (m_failure.cause == LoadFailure::Cause::Unreadable) m_failure.error = input.readError();
    }
    return m_tree->doc != nullptr;
}

void CheckView::noteEncoding(bool readFirst) {
    if (m_tree->doc->encoding != nullptr) m_encoding = FromXml(m_tree->doc->encoding);
    if (!m_encoding.empty()) return;
    // The parser names no encoding for a UTF-16 file with a byte-order mark
    // and no declaration.
    char peeked[2] = {0, 0};
    std::string_view start = m_bytes;
    if (!readFirst) {
        frame::FileReader again;
        if (again.Open(m_path) == 0 && again.Read(peeked, sizeof peeked) == 2)
            start = std::string_view(peeked, sizeof peeked);
    }
    m_utf16Mark = start.size() >= 2 && ((start[0] == '\xFF' && start[1] == '\xFE') ||
                                        (start[0] == '\xFE' && start[1] == '\xFF'));
}

void CheckView::listElements() {
    // Document order, parents before children, with the links between them.
    // Room for about as many elements as an indented file of this size
    // holds.
    const std::size_t angles = static_cast<std::size_t>(m_stamp.size) / 32 + 16;
    m_elements.reserve(angles);
    m_tree->nodes.reserve(angles);
    xmlNodePtr root = xmlDocGetRootElement(m_tree->doc);
    auto add = [this](xmlNodePtr node, int parent, int depth) {
        const int index = static_cast<int>(m_elements.size());
        m_elements.emplace_back();
        m_tree->nodes.push_back(node);
        ViewElement& element = m_elements.back();
        element.parent = parent;
        element.depth = depth;
        Describe(node, parent >= 0 && m_elements[static_cast<std::size_t>(parent)].xmlSpacePreserve,
                 element, m_attributes, m_copies, m_strings);
        return index;
    };
    add(root, -1, 0);
    // Each open element walks its children once, and nothing else does: the
    // tree's nodes lie about in document order, and a walk that meets each
    // of them once, in that order, mostly finds the next one already on its
    // way into the cache. Each open element keeps the last child element
    // added under it, which gets the next one as its sibling.
    struct Frame {
        xmlNodePtr next;  // the next child of the element to look at
        int index;
        int lastChild;
    };
    std::vector<Frame> frames{{root->children, 0, -1}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        xmlNodePtr child = frame.next;
        for (; child != nullptr && child->type != XML_ELEMENT_NODE; child = child->next)
            NoteChild(child, m_elements[static_cast<std::size_t>(frame.index)]);
        if (child == nullptr) {
            frames.pop_back();
            continue;
        }
        frame.next = child->next;
        const int parent = frame.index;
        const int index =
            add(child, parent, m_elements[static_cast<std::size_t>(parent)].depth + 1);
        if (frame.lastChild < 0)
            m_elements[static_cast<std::size_t>(parent)].firstChild = index;
        else
            m_elements[static_cast<std::size_t>(frame.lastChild)].nextSibling = index;
        frame.lastChild = index;
        frames.push_back({child->children, index, -1});
    }
}

bool IsCreatableName(const std::string& name) {
    const frame::PreservedFailure preserved;
    try {
        RequireXmlName(name.c_str(), "element name");
        return true;
    } catch (const _com_error& error) {
        // Memory that ran out tells nothing of the name.
        if (error.Error() == E_OUTOFMEMORY) throw;
        return false;
    }
}

CheckView::~CheckView() = default;

std::string_view CheckView::TextCopies::Copy(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > m_left) {
        // A long text gets a block of its own; the current one stays open.
        const std::size_t size = std::max(kBlock, text.size());
        std::unique_ptr<char[]> block(new char[size]);
        m_blocks.push_back(std::move(block));
        if (size > kBlock) {
            std::memcpy(m_blocks.back().get(), text.data(), text.size());
            return {m_blocks.back().get(), text.size()};
        }
        m_next = m_blocks.back().get();
        m_left = size;
    }
    std::memcpy(m_next, text.data(), text.size());
    const std::string_view copy(m_next, text.size());
    m_next += text.size();
    m_left -= text.size();
    return copy;
}

std::string_view CheckView::bytes() const {
    if (m_bytesRead) return m_bytes;
    m_bytesRead = true;
    frame::FileReader file;
    if (file.Open(m_path) != 0 || !(file.Stamp() == m_stamp) || file.ReadRest(m_bytes) != 0)
        m_bytes.clear();
    return m_bytes;
}

bool CheckView::BytesHold(std::string_view text) const {
    if (text.empty()) return true;
    if (m_bytesRead) return Holds(m_bytes, text);
    // Piece by piece, keeping the end of each piece before the next.
    frame::FileReader file;
    if (file.Open(m_path) != 0 || !(file.Stamp() == m_stamp)) return false;
    constexpr std::size_t kPiece = 1 << 16;
    const std::unique_ptr<char[]> piece(new char[text.size() - 1 + kPiece]);
    std::size_t kept = 0;
    for (;;) {
        const long got = file.Read(piece.get() + kept, kPiece);
        if (got <= 0) return false;
        const std::size_t size = kept + static_cast<std::size_t>(got);
        if (Holds({piece.get(), size}, text)) return true;
        kept = std::min(size, text.size() - 1);
        std::memmove(piece.get(), piece.get() + size - kept, kept);
    }
}

std::string_view CheckView::TextOf(int element) const {
    if (element < 0 || static_cast<std::size_t>(element) >= m_tree->nodes.size()) return {};
    // Most elements whose text is read hold one text node.
    const ViewElement& described = m_elements[static_cast<std::size_t>(element)];
    if (described.hasSoleText) return described.soleText;
    return m_strings.emplace_back(ContentOf(m_tree->nodes[static_cast<std::size_t>(element)]));
}

std::vector<SchemaFinding> CheckView::Validate(std::string_view schemaText,
                                               const std::string& schemaName) const {
    std::vector<SchemaFinding> result;
    if (!m_loaded) return result;
    xmlSchemaPtr schema = SchemaStore::Get(schemaText, schemaName);
    ValidationSink sink;
    {
        LibxmlCallGuard guard;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        // libxml2 hands back a context that lacks a part it could not
        // allocate, and validating with it crashes.
        if (context != nullptr && guard.memoryFailed()) {
            xmlSchemaFreeValidCtxt(context);
            context = nullptr;
        }
        if (context == nullptr) Raise(E_OUTOFMEMORY, "cannot validate against " + schemaName);
        xmlSchemaSetValidStructuredErrors(context, &CollectSchemaError, &sink);
        t_parsingOurs = true;
        xmlSchemaValidateDoc(context, m_tree->doc);
        t_parsingOurs = false;
        xmlSchemaFreeValidCtxt(context);
        if (guard.memoryFailed()) Raise(E_OUTOFMEMORY, "out of memory while validating");
    }
    if (sink.findings.empty()) return result;
    std::unordered_map<xmlNodePtr, int> indexOf;
    for (std::size_t i = 0; i < m_tree->nodes.size(); ++i)
        indexOf.emplace(m_tree->nodes[i], static_cast<int>(i));
    for (auto& [node, finding] : sink.findings) {
        const auto found = indexOf.find(node);
        if (found != indexOf.end()) finding.element = found->second;
        result.push_back(std::move(finding));
    }
    return result;
}

}  // namespace zevxmlul::dom
