// The file check's read-only view: one read of the file, the library's own
// parse of those bytes, and the elements flattened in document order.

#include "dom/check_view.h"

#include <algorithm>
#include <cstring>

#include "dom/check_view_tree.h"
#include "dom/internal.h"
#include "dom/parsing.h"
#include "frame/file_io.h"
#include "frame/last_error.h"

namespace zevxmlul::dom {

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

std::string_view PrefixedName(const xmlChar* name, xmlNsPtr ns, std::deque<std::string>& strings) {
    return strings.emplace_back(QualifiedName(name, ns));
}

// A name as the view gives it: the tree's own when it has no prefix, else
// put together in strings. Most names have none, and are read inline.
inline std::string_view NameOf(const xmlChar* name, xmlNsPtr ns, std::deque<std::string>& strings) {
    if (ns == nullptr || ns->prefix == nullptr) return View(name);
    return PrefixedName(name, ns, strings);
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
    if (only != nullptr && element.hasSoleText) {
        const std::string_view text = copies.Copy(View(only->content));
        element.soleText = text.data();
        element.soleTextLength = static_cast<std::uint32_t>(text.size());
    }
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
    const auto parse = [&](ParserInput& input, std::uint64_t size) {
        input.lookFor(kSoughtWhileParsing);
        m_tree->doc = Parse(input, 0, m_failure, spaceDeclared);
        // The parser stops asking once it has the end of the root and
        // what may follow it, which may be before the input says that
        // nothing does.
        m_soughtKnown = input.reachedEnd() || input.passed() == size;
        m_soughtFound = input.foundSought();
    };
    if (readFirst) {
        m_bytesRead = true;
        ParserInput input{std::string_view(m_bytes)};
        parse(input, m_bytes.size());
    } else {
        ParserInput input(file);
        parse(input, m_stamp.size);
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
        element.depth = static_cast<std::uint16_t>(depth);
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
    if (text == kSoughtWhileParsing && m_soughtKnown) return m_soughtFound;
    if (m_bytesRead) return HoldsText(m_bytes, text);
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
        if (HoldsText({piece.get(), size}, text)) return true;
        kept = std::min(size, text.size() - 1);
        std::memmove(piece.get(), piece.get() + size - kept, kept);
    }
}

std::string_view CheckView::TextOf(int element) const {
    if (element < 0 || static_cast<std::size_t>(element) >= m_tree->nodes.size()) return {};
    // Most elements whose text is read hold one text node.
    const ViewElement& described = m_elements[static_cast<std::size_t>(element)];
    if (described.hasSoleText) return {described.soleText, described.soleTextLength};
    return m_strings.emplace_back(ContentOf(m_tree->nodes[static_cast<std::size_t>(element)]));
}

}  // namespace zevxmlul::dom
