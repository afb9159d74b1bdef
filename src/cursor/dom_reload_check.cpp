// Whether a tree is what loading its own serialisation gives back. A tree
// that has been edited may not be: text that the loader takes for
// indentation, adjacent texts it reads as one, an empty text it never makes,
// or a prefixed name it reads into a namespace. Only trees that pass may
// stand for the file they were written to.

#include <cstring>
#include <vector>

#include "cursor/dom_internal.h"
#include "cursor/dom_parsing.h"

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
bool ChildrenReloadAsTheyAre(xmlNodePtr parent) {
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            // An empty text never comes back; whitespace beside other nodes
            // may be taken for indentation.
            const bool empty = child->content == nullptr || *child->content == '\0';
            const bool soleChild = child->prev == nullptr && child->next == nullptr;
            if (empty || (IsWhitespaceOnly(child->content) && !soleChild)) return false;
        }
        if (IsTextLike(child) && child->next != nullptr && IsTextLike(child->next)) return false;
    }
    return true;
}

bool ElementReloadsAsItIs(xmlNodePtr element) {
    if (HasBarePrefix(element->name, element->ns)) return false;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (HasBarePrefix(attribute->name, attribute->ns)) return false;
    return ChildrenReloadAsTheyAre(element);
}

}  // namespace

bool ReloadsAsItIs(xmlDocPtr doc) {
    std::vector<xmlNodePtr> pending;
    int topElements = 0;
    for (xmlNodePtr top = doc->children; top; top = top->next) {
        if (top->type == XML_TEXT_NODE || top->type == XML_CDATA_SECTION_NODE) return false;
        if (top->type == XML_ELEMENT_NODE) {
            ++topElements;
            pending.push_back(top);
        }
    }
    if (topElements != 1) return false;
    while (!pending.empty()) {
        xmlNodePtr element = pending.back();
        pending.pop_back();
        if (!ElementReloadsAsItIs(element)) return false;
        for (xmlNodePtr child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) pending.push_back(child);
    }
    return true;
}

}  // namespace zevxmlul::dom
