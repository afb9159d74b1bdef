// Whether a tree is what loading its own serialisation gives back. A tree
// that has been edited may not be: text that the loader takes for
// indentation, adjacent texts it reads as one, an empty text it never makes,
// or a prefixed name it reads into a namespace. Only trees that pass may
// stand for the file they were written to.

#include <cstring>

#include "dom/internal.h"
#include "dom/parsing.h"

namespace zevxmlul::dom {

namespace {

bool IsTextLike(xmlNodePtr node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// A name written with a prefix but held without a namespace comes back
// namespaced, or under another name.
bool HasBarePrefix(const xmlChar* name, xmlNsPtr ns) {
    return ns == nullptr && name != nullptr &&
           std::strchr(reinterpret_cast<const char*>(name), ':') != nullptr;
}

// The conditions are kept simple, and so stricter than the loader: some
// trees that would come back the same fail them, none that would not passes.
bool NodeReloadsAsItIs(xmlNodePtr node) {
    if (node->type == XML_ELEMENT_NODE) {
        if (HasBarePrefix(node->name, node->ns)) return false;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            if (HasBarePrefix(attribute->name, attribute->ns)) return false;
        return true;
    }
    if (node->type == XML_TEXT_NODE) {
        // An empty text never comes back; whitespace beside other nodes
        // may be taken for indentation.
        if (node->content == nullptr || *node->content == '\0') return false;
        const bool soleChild = node->prev == nullptr && node->next == nullptr;
        if (!soleChild && IsWhitespaceOnly(node->content)) return false;
    }
    return !(IsTextLike(node) && node->next != nullptr && IsTextLike(node->next));
}

// The node after this one in document order within root, going down into
// elements only: an entity reference's children belong to its declaration.
xmlNodePtr NextWithin(xmlNodePtr node, xmlNodePtr root) {
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) return node->children;
    for (; node != root; node = node->parent)
        if (node->next != nullptr) return node->next;
    return nullptr;
}

}  // namespace

bool ReloadsAsItIs(xmlDocPtr doc) {
    xmlNodePtr root = nullptr;
    for (xmlNodePtr top = doc->children; top; top = top->next) {
        if (IsTextLike(top)) return false;
        if (top->type != XML_ELEMENT_NODE) continue;
        if (root != nullptr) return false;
        root = top;
    }
    if (root == nullptr) return false;
    // In document order, the order the parser made the nodes in, so that the
    // walk goes through memory mostly forwards.
    for (xmlNodePtr node = root; node != nullptr; node = NextWithin(node, root))
        if (!NodeReloadsAsItIs(node)) return false;
    return true;
}

}  // namespace zevxmlul::dom
