// Searches of an element's children by the text of a key child element, and
// the index that lets many searches of one unedited tree cost one walk.

#include <cstring>
#include <string>

#include "cursor/dom_internal.h"

namespace zevxmlul::dom {

namespace {

bool NamedOrAny(xmlNodePtr node, const std::string& name) {
    return node->type == XML_ELEMENT_NODE && (name.empty() || IsElementNamedRaw(node, name.c_str()));
}

xmlNodePtr FirstChildNamed(xmlNodePtr parent, const std::string& name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && IsElementNamedRaw(child, name.c_str())) return child;
    return nullptr;
}

void Build(KeyIndex& index) {
    index.first.clear();
    index.stop = nullptr;
    for (xmlNodePtr child = index.parent->children; child != nullptr; child = child->next) {
        if (!NamedOrAny(child, index.elementName)) continue;
        xmlNodePtr key = FirstChildNamed(child, index.keyName);
        if (key == nullptr && index.missingKeyStops) {
            index.stop = child;
            return;
        }
        // emplace keeps the first element of each key text: lookups find what
        // a walk from the first child would.
        index.first.emplace(key != nullptr ? ContentOf(key) : std::string(), std::make_pair(child, key));
    }
}

KeyIndex& IndexFor(Tree& tree, xmlNodePtr parent, const std::string& elementName, const std::string& keyName,
                   bool missingKeyStops) {
    std::vector<KeyIndex>& indexes = tree.keyIndexes();
    KeyIndex* index = nullptr;
    for (KeyIndex& candidate : indexes) {
        if (candidate.parent == parent && candidate.elementName == elementName && candidate.keyName == keyName &&
            candidate.missingKeyStops == missingKeyStops) {
            index = &candidate;
            break;
        }
    }
    if (index != nullptr && index->generation == tree.generation()) return *index;
    // An edit makes every index of the tree stale; they are built again as
    // they are asked for.
    if (index == nullptr) {
        if (!indexes.empty() && indexes.front().generation != tree.generation()) indexes.clear();
        indexes.emplace_back();
        index = &indexes.back();
        index->parent = parent;
        index->elementName = elementName;
        index->keyName = keyName;
        index->missingKeyStops = missingKeyStops;
    }
    index->generation = tree.generation();
    Build(*index);
    return *index;
}

}  // namespace

KeySearch FindChildByKey(const Node& parentNode, const char* elementName, const char* keyName,
                         const std::string& keyText, bool missingKeyStops, KeyMatch& match) {
    xmlNodePtr parent = Require(parentNode);
    if (keyName == nullptr || *keyName == '\0') RefuseStructure("a search by key needs the key's name");
    const KeyIndex& index = IndexFor(*Tree::of(parent), parent, elementName != nullptr ? elementName : "",
                                     keyName, missingKeyStops);
    const auto found = index.first.find(keyText);
    if (found != index.first.end()) {
        match.element = Access::wrap(found->second.first);
        match.key = Access::wrap(found->second.second);
        return KeySearch::Found;
    }
    if (index.stop != nullptr) {
        match.element = Access::wrap(index.stop);
        match.key = Node();
        return KeySearch::StoppedAtMissingKey;
    }
    return KeySearch::NotFound;
}

}  // namespace zevxmlul::dom
