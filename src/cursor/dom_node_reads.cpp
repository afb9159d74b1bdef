// Node reads: type, name, neighbours, text and attributes.

#include <cstring>
#include <string>

#include "cursor/dom_internal.h"

namespace zevxmlul::dom {

// Translates libxml2's node types to the DOM numbers. Some share a result: an HTML document counts
// as a document, and both DTD types as a document type.
int nodeType(const Node& node) {
    switch (require(node)->type) {
    case XML_ELEMENT_NODE: return ELEMENT_NODE;
    case XML_ATTRIBUTE_NODE: return ATTRIBUTE_NODE;
    case XML_TEXT_NODE: return TEXT_NODE;
    case XML_CDATA_SECTION_NODE: return CDATA_SECTION_NODE;
    case XML_ENTITY_REF_NODE: return ENTITY_REFERENCE_NODE;
    case XML_PI_NODE: return PROCESSING_INSTRUCTION_NODE;
    case XML_COMMENT_NODE: return COMMENT_NODE;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return DOCUMENT_NODE;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return DOCUMENT_TYPE_NODE;
    case XML_DOCUMENT_FRAG_NODE: return DOCUMENT_FRAGMENT_NODE;
    case XML_NOTATION_NODE: return NOTATION_NODE;
    // Reached by types without a case above, such as an element or attribute declaration inside a
    // DTD: they are reported as entities, not refused.
    default: return ENTITY_NODE;
    }
}

// Compares in place, without building the qualified name. For prefix "a" and name "a:b", the first
// character matches, name[1] is the colon, and "b" is compared with the local name. An element
// without a prefix is compared with the whole of name. A null name matches nothing.
bool isElementNamed(const Node& node, const char* name) {
    xmlNodePtr raw = require(node);
    if (raw->type != XML_ELEMENT_NODE || name == nullptr) return false;
    const char* local = name;
    if (raw->ns != nullptr && raw->ns->prefix != nullptr) {
        const char* prefix = reinterpret_cast<const char*>(raw->ns->prefix);
        const std::size_t length = std::strlen(prefix);
        // A match over the full prefix proves that name has at least length characters, so
        // name[length] is at worst its terminator.
        if (std::strncmp(name, prefix, length) != 0 || name[length] != ':') return false;
        local = name + length + 1;
    }
    return std::strcmp(reinterpret_cast<const char*>(raw->name), local) == 0;
}

std::string nodeName(const Node& node) {
    xmlNodePtr raw = require(node);
    switch (raw->type) {
    case XML_ELEMENT_NODE: return qualifiedName(raw->name, raw->ns);
    case XML_ATTRIBUTE_NODE: return qualifiedName(raw->name, reinterpret_cast<xmlAttrPtr>(raw)->ns);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return fromXml(raw->name);
    }
}

Node parentNode(const Node& node) {
    xmlNodePtr raw = require(node);
    // libxml2 links an attribute to its element through parent, but in the DOM an attribute has no
    // parent.
    if (raw->type == XML_ATTRIBUTE_NODE) return Node();
    return Access::wrap(raw->parent);
}

Node firstChild(const Node& node) {
    xmlNodePtr raw = require(node);
    if (raw->type == XML_ENTITY_REF_NODE) return Node();  // children belong to the declaration
    return Access::wrap(raw->children);
}

Node previousSibling(const Node& node) {
    xmlNodePtr raw = require(node);
    // The prev and next of an attribute lead to the element's other attributes, which the DOM does
    // not treat as siblings.
    return raw->type == XML_ATTRIBUTE_NODE ? Node() : Access::wrap(raw->prev);
}

Node nextSibling(const Node& node) {
    xmlNodePtr raw = require(node);
    return raw->type == XML_ATTRIBUTE_NODE ? Node() : Access::wrap(raw->next);
}

namespace {

// Appends the character data below node in document order, as
// xmlNodeGetContent does, but without a libxml2 call (and its per-call guard)
// for each text read. False when the subtree holds something only libxml2
// can expand (an entity reference).
bool appendCharacterData(xmlNodePtr node, std::string& out) {
    // The walk uses the tree's own links instead of recursion, so deep nesting costs no stack.
    for (xmlNodePtr child = node->children; child != nullptr;) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
            break;
        // What was appended so far stays in out, so the caller has to discard it.
        case XML_ENTITY_REF_NODE: return false;
        case XML_ELEMENT_NODE:
            if (child->children != nullptr) {
                child = child->children;
                // Goes to the first child at once, past the step to the next sibling below.
                continue;
            }
            break;
        default: break;
        }
        while (child->next == nullptr && child->parent != node) child = child->parent;
        // The climb above stops at a node with a next sibling or directly under the start node. In
        // <a><b>x</b>y</a>, x has no next, so the walk climbs to b and moves on to y; after y,
        // next is null and the loop ends.
        child = child->next;
    }
    return true;
}

std::string contentOf(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE: {
        // Local to this case: when the walk gives up, the partial text is dropped and libxml2
        // reads the whole node again below.
        std::string content;
        if (appendCharacterData(node, content)) return content;
        break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return fromXml(node->content);
    default: break;
    }
    LibxmlCallGuard guard;
    return takeXml(xmlNodeGetContent(node));
}

}  // namespace

std::string text(const Node& node) {
    xmlNodePtr raw = require(node);
    // A document type has no text in the DOM, so it is answered before contentOf could ask
    // libxml2.
    if (raw->type == XML_DTD_NODE || raw->type == XML_DOCUMENT_TYPE_NODE) return std::string();
    return contentOf(raw);
}

bool hasAttributeMap(const Node& node) { return require(node)->type == XML_ELEMENT_NODE; }

// Matches the name as written, prefix included: "id" does not find "x:id". Each attribute passed
// costs one built string, and the first match in list order wins.
xmlAttrPtr findAttribute(xmlNodePtr element, const char* name) {
    if (name == nullptr) return nullptr;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (qualifiedName(attribute->name, attribute->ns) == name) return attribute;
    return nullptr;
}

xmlNodePtr requireElement(const Node& node) {
    xmlNodePtr raw = require(node);
    // findAttribute reads properties, a field that is meaningful only on elements, so other node
    // types must be stopped here.
    if (raw->type != XML_ELEMENT_NODE) throw _com_error(E_POINTER, "the node has no attributes");
    return raw;
}

Node getNamedItem(const Node& element, const char* name) {
    return Access::wrap(reinterpret_cast<xmlNodePtr>(findAttribute(requireElement(element), name)));
}

// An attribute keeps its value as child nodes, possibly several, and contentOf joins them.
std::string nodeValue(const Node& attribute) { return contentOf(require(attribute)); }

}  // namespace zevxmlul::dom
