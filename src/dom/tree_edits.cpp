// Tree edits: attributes set and replaced, nodes inserted, replaced and
// removed, refusing whatever would not be a document that loads again.

#include <algorithm>
#include <string>

#include "dom/internal.h"

namespace zevxmlul::dom {

namespace {

// The cast back to xmlAttrPtr is valid because xmlAttr and xmlNode begin with the same fields,
// type, parent and doc among them, so they can be read before the node's kind is known.
xmlAttrPtr RequireDetachedAttribute(const Node& node, xmlDocPtr doc) {
    xmlNodePtr raw = Require(node);
    if (raw->type != XML_ATTRIBUTE_NODE) RefuseStructure("not an attribute");
    if (raw->parent != nullptr) RefuseStructure("the attribute belongs to another element");
    if (raw->doc != doc) RefuseStructure("the attribute belongs to another document");
    return reinterpret_cast<xmlAttrPtr>(raw);
}

}  // namespace

void SetNamedItem(const Node& element, const Node& attributeNode) {
    xmlNodePtr owner = RequireElement(element);
    Tree& tree = *Tree::of(owner);
    tree.requireEditable();
    xmlAttrPtr attribute = RequireDetachedAttribute(attributeNode, owner->doc);
    const std::string name = QualifiedName(attribute->name, attribute->ns);
    xmlAttrPtr old = FindAttribute(owner, name.c_str());
    const bool oldKept =
        old != nullptr && KeepIfReferenced(tree, reinterpret_cast<xmlNodePtr>(old));
    // Noted only after the checks above, so that a refused attribute leaves the tree as it was.
    tree.noteEdit();
    if (name == "xml:space") tree.noteSpaceAttribute();

    // Linked by hand: xmlAddChild would free an attribute of the same name
    // that a reference may still hold.
    tree.forgetOrphan(reinterpret_cast<xmlNodePtr>(attribute));
    attribute->parent = owner;
    // A replacement takes the old attribute's place in the list: setting b on an element with a,
    // b, c keeps that order. A new name goes to the end.
    if (old != nullptr) {
        attribute->prev = old->prev;
        attribute->next = old->next;
        if (old->prev)
            old->prev->next = attribute;
        else
            owner->properties = attribute;
        if (old->next) old->next->prev = attribute;
        // Cleared so that an old attribute that is kept no longer points into the element, and
        // passes the parent check if it is set again later.
        old->parent = nullptr;
        old->prev = old->next = nullptr;
        FreeUnlessKept(reinterpret_cast<xmlNodePtr>(old), oldKept);
    } else {
        // Stays null when the element has no attributes; the new one then becomes the head of the
        // list.
        xmlAttrPtr last = owner->properties;
        while (last != nullptr && last->next != nullptr) last = last->next;
        attribute->prev = last;
        attribute->next = nullptr;
        if (last)
            last->next = attribute;
        else
            owner->properties = attribute;
    }
}

// Replaces the attribute's whole child list with one text node; a null value counts as an empty
// one.
void SetValue(const Node& attributeNode, const char* value) {
    xmlNodePtr raw = Require(attributeNode);
    if (raw->type != XML_ATTRIBUTE_NODE) RefuseStructure("not an attribute");
    Tree::of(raw)->requireEditable();
    const char* content = value != nullptr ? value : "";
    RequireXmlText(content);
    RequireLoadableAttributeValue(content);
    // The value is stored as given: no entity references are interpreted.
    const LibxmlCallGuard guard;
    // Made before the old children are freed, so that a failure here leaves the old value in
    // place.
    xmlNodePtr text = RequireMadeNode(xmlNewDocText(raw->doc, AsXml(content)), guard,
                                      "cannot create an attribute value");
    Tree::of(raw)->noteEdit();
    xmlFreeNodeList(raw->children);
    text->parent = raw;
    raw->children = raw->last = text;
}

namespace {

// Climbs the parent links from node, so the cost is the depth of node, not the size of candidate's
// subtree.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (; node != nullptr; node = node->parent)
        if (node == candidate) return true;
    return false;
}

// The exception is the element about to leave its place, which must not count against its
// successor; null excepts nothing.
bool HasRootElement(xmlNodePtr document, xmlNodePtr except) {
    for (xmlNodePtr child = document->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && child != except) return true;
    return false;
}

// The deepest nesting a document may have and still load again (libxml2's
// parser refuses deeper documents).
constexpr int kMaxElementDepth = 256;

// Counts node itself but not the document: a child of the root element gives 2.
int ElementDepthOf(xmlNodePtr node) {
    int depth = 0;
    for (; node != nullptr; node = node->parent)
        if (node->type == XML_ELEMENT_NODE) ++depth;
    return depth;
}

// Counts levels of elements, root included: an element holding b and c, where c holds d, gives 3.
// Text and comments add none.
int SubtreeElementDepth(xmlNodePtr root) {
    if (root->type != XML_ELEMENT_NODE) return 0;
    int deepest = 0;
    for (xmlNodePtr child = root->children; child; child = child->next)
        deepest = std::max(deepest, SubtreeElementDepth(child));
    return deepest + 1;
}

// Checks that newChild may become a child of parent, in place of `replaced`
// when that is set.
void RequireInsertable(xmlNodePtr parent, xmlNodePtr newChild, xmlNodePtr replaced) {
    if (newChild->doc != parent->doc) RefuseStructure("the node belongs to another document");
    // Linking a node below itself would make a cycle, and the walks over parent and child links
    // would not end.
    if (IsAncestorOrSelf(newChild, parent))
        RefuseStructure("a node cannot be inserted into itself or its own descendant");
    switch (newChild->type) {
    case XML_ELEMENT_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
        if (parent->type != XML_ELEMENT_NODE) RefuseStructure("text belongs inside an element");
        break;
    default: RefuseStructure("this kind of node cannot be inserted");
    }
    // With the parent at depth 250, a subtree of 6 levels reaches 256 and passes, and one of 7 is
    // refused. A detached parent counts only from its own top; the levels above it are counted
    // when that top is inserted.
    if (newChild->type == XML_ELEMENT_NODE &&
        ElementDepthOf(parent) + SubtreeElementDepth(newChild) > kMaxElementDepth)
        RefuseStructure("elements may be nested at most 256 levels deep");
    if (IsDocumentNode(parent)) {
        if (newChild->type == XML_ELEMENT_NODE && HasRootElement(parent, replaced))
            RefuseStructure("a document holds exactly one top-level element");
    } else if (parent->type != XML_ELEMENT_NODE) {
        RefuseStructure("only elements and the document hold children");
    }
}

// Unlinks a node from wherever it is, leaving it as a lone subtree.
void TakeOut(Tree& tree, xmlNodePtr node) {
    // Top-level nodes have the document as their parent, so only detached nodes come here, and
    // these are listed with the tree's orphans instead of being linked to anything.
    if (node->parent == nullptr) {
        tree.forgetOrphan(node);
    } else {
        xmlUnlinkNode(node);
    }
}

}  // namespace

void InsertBefore(const Node& parentNode, const Node& newChildNode, const Node& referenceNode) {
    xmlNodePtr parent = Require(parentNode);
    xmlNodePtr newChild = Require(newChildNode);
    // Not passed through Require, as an empty reference is allowed and means the end of the child
    // list.
    xmlNodePtr reference = Access::raw(referenceNode);
    Tree::of(parent)->requireEditable();
    if (reference == newChild) return;  // already where it is asked to go
    if (reference != nullptr && reference->parent != parent)
        RefuseStructure("the reference node is not a child of the parent");
    // A root element moved among the document's children is excepted, or it would count as a
    // second root beside itself.
    RequireInsertable(parent, newChild, newChild->parent == parent ? newChild : nullptr);
    Tree::of(parent)->noteEdit();
    TakeOut(*Tree::of(parent), newChild);
    LinkBefore(parent, newChild, reference);
}

void AppendChild(const Node& parent, const Node& newChild) {
    InsertBefore(parent, newChild, Node());
}

void ReplaceChild(const Node& parentNode, const Node& newChildNode, const Node& oldChildNode) {
    xmlNodePtr parent = Require(parentNode);
    xmlNodePtr newChild = Require(newChildNode);
    xmlNodePtr oldChild = Require(oldChildNode);
    Tree::of(parent)->requireEditable();
    if (oldChild->parent != parent)
        RefuseStructure("the node to replace is not a child of the parent");
    // Has to come before the edit: the node would otherwise be taken out and then serve as the
    // mark for its own position.
    if (newChild == oldChild) return;
    RequireInsertable(parent, newChild, oldChild);
    Tree& tree = *Tree::of(parent);
    const bool oldKept = KeepIfReferenced(tree, oldChild);
    tree.noteEdit();
    // The new child may lie inside the old one, so it is taken out before the old one can be
    // freed. The old child stays linked until then to mark the position for LinkBefore.
    TakeOut(tree, newChild);
    LinkBefore(parent, newChild, oldChild);
    xmlUnlinkNode(oldChild);
    FreeUnlessKept(oldChild, oldKept);
}

void RemoveChild(const Node& parentNode, const Node& childNode) {
    xmlNodePtr parent = Require(parentNode);
    xmlNodePtr child = Require(childNode);
    Tree::of(parent)->requireEditable();
    if (child->parent != parent) RefuseStructure("the node to remove is not a child of the parent");
    Tree& tree = *Tree::of(parent);
    // Settled while the child is still linked; the child is freed only after unlinking, so that no
    // sibling or parent is left pointing at freed memory.
    const bool kept = KeepIfReferenced(tree, child);
    tree.noteEdit();
    xmlUnlinkNode(child);
    FreeUnlessKept(child, kept);
}

}  // namespace zevxmlul::dom
