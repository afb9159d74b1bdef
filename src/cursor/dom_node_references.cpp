// Counted node references: the pins each node carries, and the orphan
// subtrees they keep alive.

#include <cstdint>
#include <vector>

#include "cursor/dom_internal.h"

namespace zevxmlul::dom {

namespace {

// The count is stored in the pointer field itself, with no allocation behind it, so a null
// _private means zero pins. Nothing else may use that field on a node counted here.
std::uintptr_t pinsOf(xmlNodePtr node) { return reinterpret_cast<std::uintptr_t>(node->_private); }
void setPins(xmlNodePtr node, std::uintptr_t pins) { node->_private = reinterpret_cast<void*>(pins); }

// Searches with an explicit stack and stops at the first pin found.
bool subtreeIsReferenced(xmlNodePtr root) {
    std::vector<xmlNodePtr> pending{root};
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        if (pinsOf(node) != 0) return true;
        if (node->type == XML_ELEMENT_NODE) {
            // Attributes hang off properties, not children, so the child walk below would miss a
            // pinned one.
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                if (pinsOf(reinterpret_cast<xmlNodePtr>(attribute)) != 0) return true;
        }
        // The children of an entity reference belong to the entity's declaration, not to this
        // subtree.
        if (node->type != XML_ATTRIBUTE_NODE && node->type != XML_ENTITY_REF_NODE)
            for (xmlNodePtr child = node->children; child; child = child->next) pending.push_back(child);
    }
    return false;
}

xmlNodePtr topOf(xmlNodePtr node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
}

// Frees the orphan subtree that holds node once nothing in it is referenced.
void collectIfUnreferenced(Tree& tree, xmlNodePtr node) {
    // Spares the climb to the top when no subtree is detached.
    if (!tree.hasOrphans()) return;
    xmlNodePtr top = topOf(node);
    // The walk through the subtree is the costly test, so it comes last.
    if (isDocumentNode(top) || !tree.isOrphan(top) || subtreeIsReferenced(top)) return;
    tree.forgetOrphan(top);
    xmlFreeNode(top);
}

}  // namespace

// Expects a node already unlinked from its parent. A pin anywhere below keeps the whole subtree,
// until release drops the last one.
void detached(Tree& tree, xmlNodePtr node) {
    if (subtreeIsReferenced(node)) {
        tree.adoptOrphan(node);
    } else {
        xmlFreeNode(node);
    }
}

void acquire(xmlNodePtr node) {
    Tree::of(node)->retain();
    if (!isDocumentNode(node)) setPins(node, pinsOf(node) + 1);
}

void release(xmlNodePtr node) {
    // Looked up first, because collecting may free node.
    Tree* tree = Tree::of(node);
    if (!isDocumentNode(node)) {
        setPins(node, pinsOf(node) - 1);
        if (pinsOf(node) == 0) collectIfUnreferenced(*tree, node);
    }
    // Comes last, since the collection above still uses the tree.
    tree->release();
}

Node::Node(const Node& other) noexcept : m_impl(other.m_impl) {
    if (m_impl != nullptr) acquire(static_cast<xmlNodePtr>(m_impl));
}

Node::Node(Node&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }

// Assigning a node to itself works through the order of the two steps: one pin becomes two, then
// one again.
Node& Node::operator=(const Node& other) noexcept {
    // Take the new reference before letting go of the old one.
    if (other.m_impl != nullptr) acquire(static_cast<xmlNodePtr>(other.m_impl));
    if (m_impl != nullptr) release(static_cast<xmlNodePtr>(m_impl));
    m_impl = other.m_impl;
    return *this;
}

Node& Node::operator=(Node&& other) noexcept {
    // Without this test a self-move would release the reference and leave the node empty.
    if (this != &other) {
        if (m_impl != nullptr) release(static_cast<xmlNodePtr>(m_impl));
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

Node::~Node() {
    if (m_impl != nullptr) release(static_cast<xmlNodePtr>(m_impl));
}

}  // namespace zevxmlul::dom
