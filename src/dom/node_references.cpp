// Counted node references: the pins each node of a private tree carries, and
// the orphan subtrees they keep alive. References into a shared tree count
// nothing: the hold of the call that reads it keeps it, and many threads
// read it at once.

#include <cstdint>

#include "dom/internal.h"

namespace zevxmlul::dom {

namespace {

std::uintptr_t PinsOf(xmlNodePtr node) { return reinterpret_cast<std::uintptr_t>(node->_private); }
void SetPins(xmlNodePtr node, std::uintptr_t pins) {
    node->_private = reinterpret_cast<void*>(pins);
}

bool HoldsPins(xmlNodePtr node) {
    if (PinsOf(node) != 0) return true;
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            if (PinsOf(reinterpret_cast<xmlNodePtr>(attribute)) != 0) return true;
    }
    return false;
}

// Walked by the nodes' own links, without memory of its own: it runs while
// references are let go, also while memory has run out.
bool SubtreeIsReferenced(xmlNodePtr root) {
    xmlNodePtr node = root;
    for (;;) {
        if (HoldsPins(node)) return true;
        if (node->type != XML_ATTRIBUTE_NODE && node->type != XML_ENTITY_REF_NODE &&
            node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != root && node->next == nullptr) node = node->parent;
        if (node == root) return false;
        node = node->next;
    }
}

xmlNodePtr TopOf(xmlNodePtr node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
}

// Frees the orphan subtree that holds node once nothing in it is
// referenced; only for trees that have orphans.
[[gnu::noinline]] void CollectIfUnreferenced(Tree& tree, xmlNodePtr node) {
    xmlNodePtr top = TopOf(node);
    if (IsDocumentNode(top) || !tree.isOrphan(top) || SubtreeIsReferenced(top)) return;
    tree.forgetOrphan(top);
    xmlFreeNode(top);
}

}  // namespace

bool KeepIfReferenced(Tree& tree, xmlNodePtr node) {
    if (!SubtreeIsReferenced(node)) return false;
    tree.adoptOrphan(node);
    return true;
}

void Acquire(xmlNodePtr node) {
    Tree* tree = Tree::of(node);
    if (tree->shared()) return;
    tree->retain();
    if (!IsDocumentNode(node)) SetPins(node, PinsOf(node) + 1);
}

void Release(xmlNodePtr node) {
    Tree* tree = Tree::of(node);
    if (tree->shared()) return;
    if (!IsDocumentNode(node)) {
        const std::uintptr_t pins = PinsOf(node) - 1;
        SetPins(node, pins);
        if (pins == 0 && tree->hasOrphans()) CollectIfUnreferenced(*tree, node);
    }
    tree->release();
}

void Tree::Delete(Tree* tree) { delete tree; }

void Tree::RaiseEditOfShared() {
    Raise(E_FAIL, "a document that other calls are reading cannot be edited");
}

Node::Node(const Node& other) noexcept : m_impl(other.m_impl) {
    if (m_impl != nullptr) Acquire(static_cast<xmlNodePtr>(m_impl));
}

Node::Node(Node&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }

// Safe when other is *this: the new reference is taken first.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
Node& Node::operator=(const Node& other) noexcept {
    // Take the new reference before letting go of the old one.
    if (other.m_impl != nullptr) Acquire(static_cast<xmlNodePtr>(other.m_impl));
    if (m_impl != nullptr) Release(static_cast<xmlNodePtr>(m_impl));
    m_impl = other.m_impl;
    return *this;
}

Node& Node::operator=(Node&& other) noexcept {
    if (this != &other) {
        if (m_impl != nullptr) Release(static_cast<xmlNodePtr>(m_impl));
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

Node::~Node() {
    if (m_impl != nullptr) Release(static_cast<xmlNodePtr>(m_impl));
}

}  // namespace zevxmlul::dom
