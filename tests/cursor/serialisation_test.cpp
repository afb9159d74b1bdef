// The library's own writer against libxml2's saver: for every tree the
// writer takes on, the bytes must be the same, and every tree it leaves to
// libxml2 must be one it cannot write. The trees are random ones, built with
// libxml2's calls to reach what loading never makes (texts side by side,
// empty texts, elements nested past the deepest indentation), and every
// document among the tests' fixtures, loaded as the library loads them.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dom/parsing.h"

namespace zevxmlul::dom {
namespace {

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using OwnedDoc = std::unique_ptr<xmlDoc, DocFree>;

const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

std::string SavedByLibxml2(xmlDocPtr doc) {
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &memory, &size, "UTF-8", 1);
    std::string saved(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    xmlFree(memory);
    return saved;
}

// Whether the writer took the tree on; if it did, its bytes must be
// libxml2's.
bool ExpectWrittenAlike(xmlDocPtr doc, const std::string& what) {
    std::string written;
    if (!WriteCommonTree(doc, written)) return false;
    EXPECT_EQ(written, SavedByLibxml2(doc)) << what;
    return true;
}

class RandomTree {
public:
    explicit RandomTree(unsigned seed) : m_random(seed) {}

    OwnedDoc make() {
        OwnedDoc doc(xmlNewDoc(X("1.0")));
        doc->standalone = pick({-1, -1, 0, 1});
        m_doc = doc.get();
        const int before = pick({0, 0, 1, 2});
        for (int i = 0; i < before; ++i) xmlAddChild(asNode(), topLevelMarkup());
        xmlNodePtr root = newElement();
        xmlDocSetRootElement(m_doc, root);
        fill(root, 1, chance(5));
        const int after = pick({0, 0, 1});
        for (int i = 0; i < after; ++i) xmlAddChild(asNode(), topLevelMarkup());
        return doc;
    }

private:
    int pick(std::initializer_list<int> choices) {
        std::uniform_int_distribution<std::size_t> at(0, choices.size() - 1);
        return *(choices.begin() + at(m_random));
    }
    template <std::size_t N>
    const char* oneOf(const char* const (&choices)[N]) {
        return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(m_random)];
    }
    bool chance(int percent) {
        return std::uniform_int_distribution<int>(0, 99)(m_random) < percent;
    }

    xmlNodePtr asNode() { return reinterpret_cast<xmlNodePtr>(m_doc); }

    std::string pickName() {
        static const char* const names[] = {"a", "DEVICE", "NAME", "x1", "Profile_Entry"};
        return oneOf(names);
    }

    // Every byte either writer escapes, the sequences a CDATA section must
    // split at, and characters beyond ASCII.
    std::string text() {
        static const char* const pieces[] = {"text", " ",  "\n", "\r",  "\t",   "<", ">",
                                             "&",    "\"", "'",  "]]>", "]]",   "]", "é",
                                             "€",    "😀",  "--", "?>",  "&amp;"};
        std::string value;
        const int count = pick({0, 1, 1, 2, 3, 6});
        for (int i = 0; i < count; ++i) value += oneOf(pieces);
        return value;
    }

    xmlNodePtr topLevelMarkup() {
        if (chance(50)) return xmlNewDocComment(m_doc, X(text()));
        return xmlNewDocPI(m_doc, X("pi"), chance(20) ? nullptr : X(text()));
    }

    xmlNodePtr leaf() {
        const std::string content = text();
        switch (pick({0, 0, 0, 1, 2, 3})) {
        case 0: return xmlNewDocText(m_doc, X(content));
        case 1: return xmlNewCDataBlock(m_doc, X(content), static_cast<int>(content.size()));
        case 2: return xmlNewDocComment(m_doc, X(content));
        default: return xmlNewDocPI(m_doc, X("pi"), chance(20) ? nullptr : X(content));
        }
    }

    void addAttributes(xmlNodePtr element) {
        static const char* const names[] = {"id", "deviceType", "v"};
        const int count = pick({0, 0, 1, 2, 3});
        for (int i = 0; i < count; ++i)
            xmlNewProp(element, X(names[i]), chance(10) ? nullptr : X(text()));
    }

    // Linked by hand, so that texts side by side stay two nodes.
    static void append(xmlNodePtr parent, xmlNodePtr child) {
        child->parent = parent;
        if (parent->last == nullptr) {
            parent->children = parent->last = child;
            return;
        }
        child->prev = parent->last;
        parent->last->next = child;
        parent->last = child;
    }

    xmlNodePtr newElement() { return xmlNewDocNode(m_doc, nullptr, X(pickName()), nullptr); }

    // A tree a few levels deep, or now and then a chain of elements one wide
    // that goes far past the deepest indentation.
    void fill(xmlNodePtr element, int depth, bool chain) {
        addAttributes(element);
        if (chain) {
            if (depth >= 40) return;
            if (chance(10)) append(element, leaf());
            xmlNodePtr child = newElement();
            append(element, child);
            fill(child, depth + 1, true);
            return;
        }
        const int children = depth >= 6 ? 0 : pick({0, 1, 2, 3, 4});
        // Element-only content, or mixed content.
        const int textShare = pick({0, 0, 30});
        for (int i = 0; i < children; ++i) {
            if (chance(textShare)) {
                append(element, leaf());
            } else if (chance(15)) {
                append(element, chance(50) ? xmlNewDocComment(m_doc, X(text()))
                                           : xmlNewDocPI(m_doc, X("pi"), X(text())));
            } else {
                xmlNodePtr child = newElement();
                append(element, child);
                fill(child, depth + 1, false);
            }
        }
    }

    std::mt19937 m_random;
    xmlDocPtr m_doc = nullptr;
};

TEST(Serialisation, RandomTreesAreWrittenAsLibxml2WritesThem) {
    int written = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        OwnedDoc doc = RandomTree(seed).make();
        if (ExpectWrittenAlike(doc.get(), "seed " + std::to_string(seed))) ++written;
        if (HasFailure()) break;
    }
    // Random trees hold nothing the writer leaves to libxml2.
    EXPECT_EQ(written, 3000);
}

OwnedDoc Loaded(const std::string& text) {
    LoadFailure failure;
    bool spaceDeclared = false;
    ParserInput input{std::string_view(text)};
    return OwnedDoc(Parse(input, 0, failure, spaceDeclared));
}

TEST(Serialisation, EveryFixtureIsWrittenAsLibxml2WritesIt) {
    const std::filesystem::path tests = std::filesystem::path(ZEVXMLUL_FIXTURES) / ".." / "..";
    int loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tests)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        OwnedDoc doc = Loaded(bytes.str());
        if (doc == nullptr) continue;  // the fixtures of files that fail to load
        ++loaded;
        ExpectWrittenAlike(doc.get(), entry.path().string());
    }
    EXPECT_GT(loaded, 20);
}

// What the writer leaves to libxml2, and near misses it must take on.
TEST(Serialisation, TreesBeyondTheWriterAreLeftToLibxml2) {
    struct Case {
        const char* text;
        bool written;
    };
    const Case cases[] = {
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", false},
        {"<a xmlns='urn:x'/>", false},
        {"<p:a xmlns:p='urn:x'/>", false},
        {"<a><b xmlns:p='urn:x' p:c='1'/></a>", false},
        {"<a xml:lang='en'/>", false},
        {"<?xml version='1.0' standalone='yes'?><a/>", true},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a b='\xe9'>\xe9</a>", true},
        {"<!--before--><?pi x?><a><b>t</b><c><d/></c></a><!--after-->", true},
        {"<a> <b/> </a>", true},
        {"<a b='&#10;&#13;&#9;&quot;&lt;&amp;'>&#13;]]&gt;<![CDATA[]]]]><![CDATA[>]]></a>", true},
    };
    for (const Case& c : cases) {
        OwnedDoc doc = Loaded(c.text);
        ASSERT_NE(doc, nullptr) << c.text;
        EXPECT_EQ(ExpectWrittenAlike(doc.get(), c.text), c.written) << c.text;
    }
}

TEST(Serialisation, EntityReferencesAndUnescapedTextAreLeftToLibxml2) {
    OwnedDoc doc(xmlNewDoc(X("1.0")));
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, X("a"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr reference = xmlNewReference(doc.get(), X("amp"));
    xmlAddChild(root, reference);
    EXPECT_FALSE(ExpectWrittenAlike(doc.get(), "entity reference"));
    xmlUnlinkNode(reference);
    xmlFreeNode(reference);

    xmlNodePtr raw = xmlNewDocTextLen(doc.get(), X("<raw>"), 5);
    raw->name = xmlStringTextNoenc;
    xmlAddChild(root, raw);
    EXPECT_FALSE(ExpectWrittenAlike(doc.get(), "unescaped text"));
    xmlUnlinkNode(raw);
    xmlFreeNode(raw);

    // An attribute of no document would have its characters beyond ASCII
    // written as references.
    xmlAttrPtr orphan = xmlNewProp(nullptr, X("v"), X("é"));
    orphan->parent = root;
    root->properties = orphan;
    EXPECT_FALSE(ExpectWrittenAlike(doc.get(), "attribute of no document"));
    root->properties = nullptr;
    xmlFreeProp(orphan);
    EXPECT_TRUE(ExpectWrittenAlike(doc.get(), "after"));
}

}  // namespace
}  // namespace zevxmlul::dom
