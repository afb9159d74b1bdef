// Searches of an element's children by the text of a key child element, and
// the index that lets many searches of one unedited tree cost one walk.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "dom/internal.h"

namespace zevxmlul::dom {

namespace {

bool NamedOrAny(xmlNodePtr node, const std::string& name) {
    return node->type == XML_ELEMENT_NODE &&
           (name.empty() || IsElementNamedRaw(node, name.c_str()));
}

xmlNodePtr FirstChildNamed(xmlNodePtr parent, const std::string& name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && IsElementNamedRaw(child, name.c_str())) return child;
    return nullptr;
}

// Whether key's text is text, without building it in the common case of a
// key holding one text node.
bool KeyTextIs(xmlNodePtr key, const std::string& text) {
    if (key == nullptr) return text.empty();
    xmlNodePtr only = key->children;
    if (only == nullptr) return text.empty();
    if (only->next == nullptr && only->type == XML_TEXT_NODE && only->content != nullptr)
        return std::strcmp(reinterpret_cast<const char*>(only->content), text.c_str()) == 0 &&
               text.find('\0') == std::string::npos;
    return ContentOf(key) == text;
}

// The search as a walk over the children.
KeySearch Walk(xmlNodePtr parent, const std::string& elementName, const std::string& keyName,
               const std::string& keyText, bool missingKeyStops, xmlNodePtr& element,
               xmlNodePtr& key) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (!NamedOrAny(child, elementName)) continue;
        xmlNodePtr candidateKey = FirstChildNamed(child, keyName);
        if (candidateKey == nullptr && missingKeyStops) {
            element = child;
            return KeySearch::StoppedAtMissingKey;
        }
        if (KeyTextIs(candidateKey, keyText)) {
            element = child;
            key = candidateKey;
            return KeySearch::Found;
        }
    }
    return KeySearch::NotFound;
}

void Build(KeyIndex& index) {
    for (xmlNodePtr child = index.parent->children; child != nullptr; child = child->next) {
        if (!NamedOrAny(child, index.elementName)) continue;
        xmlNodePtr key = FirstChildNamed(child, index.keyName);
        if (key == nullptr && index.missingKeyStops) {
            index.stop = child;
            return;
        }
        // emplace keeps the first element of each key text: lookups find what
        // a walk from the first child would.
        index.first.emplace(key != nullptr ? ContentOf(key) : std::string(),
                            std::make_pair(child, key));
    }
}

const KeyIndex* PublishedFor(const KeyIndexes& indexes, xmlNodePtr parent,
                             const std::string& elementName, const std::string& keyName,
                             bool missingKeyStops) {
    for (const KeyIndex* index = indexes.newest(); index != nullptr; index = index->next)
        if (index->isFor(parent, elementName, keyName, missingKeyStops)) return index;
    return nullptr;
}

// The index for this search, built when this is not the tree's first such
// search since its last edit; null when the search should walk. Readers of
// a shared tree find a built index without taking the lock.
const KeyIndex* IndexFor(Tree& tree, xmlNodePtr parent, const std::string& elementName,
                         const std::string& keyName, bool missingKeyStops) {
    KeyIndexes& indexes = tree.keyIndexes();
    // An edit makes every index of the tree stale; only a private tree is
    // edited, so no other thread reads them.
    if (!tree.shared() && indexes.generation() != tree.generation()) {
        indexes.clear();
        indexes.setGeneration(tree.generation());
    }
    if (const KeyIndex* index =
            PublishedFor(indexes, parent, elementName, keyName, missingKeyStops))
        return index;
    auto index = std::make_unique<KeyIndex>();
    index->parent = parent;
    index->elementName = elementName;
    index->keyName = keyName;
    index->missingKeyStops = missingKeyStops;
    const std::lock_guard<std::mutex> lock(indexes.mutex());
    // Another reader may have built it meanwhile.
    if (const KeyIndex* built =
            PublishedFor(indexes, parent, elementName, keyName, missingKeyStops))
        return built;
    if (!indexes.searchedBefore(*index)) return nullptr;
    Build(*index);
    const KeyIndex* built = index.get();
    indexes.publish(std::move(index));
    return built;
}

}  // namespace

bool KeyIndexes::searchedBefore(const KeyIndex& kind) {
    for (const std::unique_ptr<KeyIndex>& searched : m_searched)
        if (searched->isFor(kind.parent, kind.elementName, kind.keyName, kind.missingKeyStops))
            return true;
    auto noted = std::make_unique<KeyIndex>();
    noted->parent = kind.parent;
    noted->elementName = kind.elementName;
    noted->keyName = kind.keyName;
    noted->missingKeyStops = kind.missingKeyStops;
    m_searched.push_back(std::move(noted));
    return false;
}

void KeyIndexes::publish(std::unique_ptr<KeyIndex> index) {
    index->next = m_newest.load(std::memory_order_relaxed);
    m_built.reserve(m_built.size() + 1);
    const KeyIndex* published = index.get();
    m_built.push_back(std::move(index));
    m_newest.store(published, std::memory_order_release);
}

void KeyIndexes::clear() {
    m_newest.store(nullptr, std::memory_order_relaxed);
    m_built.clear();
    m_searched.clear();
}

KeySearch FindChildByKey(const Node& parentNode, const char* elementName, const char* keyName,
                         const std::string& keyText, bool missingKeyStops, KeyMatch& match) {
    xmlNodePtr parent = Require(parentNode);
    if (keyName == nullptr || *keyName == '\0')
        RefuseStructure("a search by key needs the key's name");
    const std::string element = elementName != nullptr ? elementName : "";
    const KeyIndex* index = IndexFor(*Tree::of(parent), parent, element, keyName, missingKeyStops);
    if (index == nullptr) {
        xmlNodePtr found = nullptr;
        xmlNodePtr key = nullptr;
        const KeySearch result =
            Walk(parent, element, keyName, keyText, missingKeyStops, found, key);
        match.element = Access::wrap(found);
        match.key = Access::wrap(key);
        return result;
    }
    const auto found = index->first.find(keyText);
    if (found != index->first.end()) {
        match.element = Access::wrap(found->second.first);
        match.key = Access::wrap(found->second.second);
        return KeySearch::Found;
    }
    if (index->stop != nullptr) {
        match.element = Access::wrap(index->stop);
        match.key = Node();
        return KeySearch::StoppedAtMissingKey;
    }
    return KeySearch::NotFound;
}

}  // namespace zevxmlul::dom
