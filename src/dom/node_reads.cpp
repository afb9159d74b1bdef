// Node reads: type, name, neighbours, text and attributes.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dom/internal.h"

namespace zevxmlul::dom {

// Reads a single node's type, name, neighbours, text and attributes straight from the libxml2
// tree, leaving its structure alone. Calls that take a Node first pass it through Require or
// RequireElement, which raise E_POINTER, and then work on the raw pointer. Name tests and
// attribute lookup meet in HasQualifiedName; text and attribute values meet in ContentOf.
// Neighbours go back through Access::wrap, which counts a reference and turns a null pointer into
// an empty Node.
int NodeTypeOf(const Node& node) {
    switch (Require(node)->type) {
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
    // Also takes the remaining libxml2 types, such as the element and attribute declarations of a
    // DTD.
    default: return ENTITY_NODE;
    }
}

bool IsElementNamed(const Node& node, const char* name) {
    return IsElementNamedRaw(Require(node), name);
}

// Counts node itself and its later siblings, not earlier ones or descendants: from the b in a, b,
// a, the name "a" counts 1.
std::size_t CountElementsNamedFrom(const Node& node, const char* name) {
    std::size_t count = 0;
    for (xmlNodePtr raw = Require(node); raw != nullptr; raw = raw->next)
        if (IsElementNamedRaw(raw, name)) ++count;
    return count;
}

bool IsElementNamedRaw(xmlNodePtr raw, const char* name) {
    // Both tests must precede the name comparison: ns is not a field of every node type's struct,
    // and HasQualifiedName reads name unchecked.
    return raw->type == XML_ELEMENT_NODE && name != nullptr &&
           HasQualifiedName(raw->name, raw->ns, name);
}

bool HasQualifiedName(const xmlChar* localName, xmlNsPtr ns, const char* name) {
    const char* local = name;
    if (ns != nullptr && ns->prefix != nullptr) {
        const char* prefix = reinterpret_cast<const char*>(ns->prefix);
        const std::size_t length = std::strlen(prefix);
        // Prefixes are compared as written, not by namespace URI. For prefix "x" and name
        // "x:item", length is 1, name[1] is the colon and local becomes "item". A match over
        // length characters proves name is long enough for name[length] to be read.
        if (std::strncmp(name, prefix, length) != 0 || name[length] != ':') return false;
        local = name + length + 1;
    }
    return std::strcmp(reinterpret_cast<const char*>(localName), local) == 0;
}

std::string NodeName(const Node& node) {
    xmlNodePtr raw = Require(node);
    switch (raw->type) {
    case XML_ELEMENT_NODE: return QualifiedName(raw->name, raw->ns);
    case XML_ATTRIBUTE_NODE: return QualifiedName(raw->name, reinterpret_cast<xmlAttrPtr>(raw)->ns);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return FromXml(raw->name);
    }
}

Node ParentNode(const Node& node) {
    xmlNodePtr raw = Require(node);
    // libxml2 sets an attribute's parent to its element, but in the DOM an attribute has no
    // parent.
    if (raw->type == XML_ATTRIBUTE_NODE) return Node();
    return Access::wrap(raw->parent);
}

Node FirstChild(const Node& node) {
    xmlNodePtr raw = Require(node);
    if (raw->type == XML_ENTITY_REF_NODE) return Node();  // children belong to the declaration
    return Access::wrap(raw->children);
}

Node PreviousSibling(const Node& node) {
    xmlNodePtr raw = Require(node);
    // An attribute's prev and next link the element's other attributes, which are not siblings in
    // the DOM.
    return raw->type == XML_ATTRIBUTE_NODE ? Node() : Access::wrap(raw->prev);
}

Node NextSibling(const Node& node) {
    xmlNodePtr raw = Require(node);
    return raw->type == XML_ATTRIBUTE_NODE ? Node() : Access::wrap(raw->next);
}

namespace {

// Appends the character data below node in document order, as
// xmlNodeGetContent does, but without a libxml2 call (and its per-call guard)
// for each text read. False when the subtree holds something only libxml2
// can expand (an entity reference).
bool AppendCharacterData(xmlNodePtr node, std::string& out) {
    // Walks without recursion, so deep nesting costs no stack: down into an element's children,
    // else up until a next sibling exists or the level below node is reached. For x<b>y</b>z it
    // appends x, y, z.
    for (xmlNodePtr child = node->children; child != nullptr;) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
            break;
        // out may already hold part of the text here, so the caller must discard it.
        case XML_ENTITY_REF_NODE: return false;
        case XML_ELEMENT_NODE:
            if (child->children != nullptr) {
                child = child->children;
                continue;
            }
            break;
        default: break;
        }
        while (child->next == nullptr && child->parent != node) child = child->parent;
        // Null only after the last child directly below node, which ends the walk.
        child = child->next;
    }
    return true;
}

}  // namespace

std::string ContentOf(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE: {
        std::string content;
        if (AppendCharacterData(node, content)) return content;
        break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return FromXml(node->content);
    default: break;
    }
    // Made before the call, so that memoryFailed covers just this read.
    LibxmlCallGuard guard;
    xmlChar* content = xmlNodeGetContent(node);
    // Its buffer could not grow: the text would come back cut short.
    if (guard.memoryFailed()) {
        // Freed first because Raise throws.
        xmlFree(content);
        Raise(E_OUTOFMEMORY, "cannot read the text");
    }
    return TakeXml(content);
}

std::string Text(const Node& node) {
    xmlNodePtr raw = Require(node);
    if (raw->type == XML_DTD_NODE || raw->type == XML_DOCUMENT_TYPE_NODE) return std::string();
    return ContentOf(raw);
}

bool HasAttributeMap(const Node& node) { return Require(node)->type == XML_ELEMENT_NODE; }

xmlAttrPtr FindAttribute(xmlNodePtr element, const char* name) {
    // A null name matches nothing; HasQualifiedName could not take it.
    if (name == nullptr) return nullptr;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (HasQualifiedName(attribute->name, attribute->ns, name)) return attribute;
    return nullptr;
}

xmlNodePtr RequireElement(const Node& node) {
    xmlNodePtr raw = Require(node);
    if (raw->type != XML_ELEMENT_NODE) Raise(E_POINTER, "the node has no attributes");
    return raw;
}

std::vector<std::string> AttributeNames(const Node& element) {
    std::vector<std::string> names;
    // Namespace declarations do not appear, as libxml2 keeps them in nsDef, apart from properties.
    for (xmlAttrPtr attribute = RequireElement(element)->properties; attribute;
         attribute = attribute->next)
        names.push_back(QualifiedName(attribute->name, attribute->ns));
    return names;
}

std::optional<std::string> AttributeValue(const Node& element, const char* name) {
    xmlAttrPtr attribute = FindAttribute(RequireElement(element), name);
    // Keeps a missing attribute apart from an empty one, which yields an empty string.
    if (attribute == nullptr) return std::nullopt;
    // The cast holds because xmlAttr begins with the same fields as xmlNode, and the value's text
    // lies in its children.
    return ContentOf(reinterpret_cast<xmlNodePtr>(attribute));
}

}  // namespace zevxmlul::dom
