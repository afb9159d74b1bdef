// Real XML files against libxml2: every file that libxml2 loads must load
// here too, and load and save must give what libxml2 gives with this
// library's rules applied by hand: internal entities expanded, external ones
// kept as references, nothing loaded from outside the file, indentation of
// element-only content dropped, then libxml2's own formatted UTF-8 save.
//
// The fixtures in fixtures/corpus are a small sample of files installed by
// Debian packages and Python's test data, chosen for their DOCTYPEs, entities,
// CDATA sections, namespaces and encodings (their sources: fixtures/
// corpus.txt). A second test walks all such files of the machine, when asked.

#include <gtest/gtest.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dom/dom.h"

namespace zevxmlul::dom {
namespace {

namespace fs = std::filesystem;

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using OwnedDoc = std::unique_ptr<xmlDoc, DocFree>;

std::string BytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool IsSpace(xmlChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool WhitespaceOnly(const xmlChar* text) {
    for (; text != nullptr && *text != 0; ++text)
        if (!IsSpace(*text)) return false;
    return true;
}

bool HoldsLineBreak(const xmlChar* text) {
    for (; text != nullptr && *text != 0; ++text)
        if (*text == '\n' || *text == '\r') return true;
    return false;
}

// Replaces every reference to an internal entity under node (attribute
// values included) by a copy of the entity's content; references to
// external or undeclared entities stay.
void ExpandInternalEntities(xmlDocPtr doc, xmlNodePtr parent) {
    for (xmlNodePtr child = parent->children; child != nullptr;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_ENTITY_REF_NODE) {
            xmlEntityPtr entity = xmlGetDocEntity(doc, child->name);
            if (entity != nullptr && (entity->etype == XML_INTERNAL_GENERAL_ENTITY ||
                                      entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)) {
                xmlNodePtr copies = entity->etype == XML_INTERNAL_PREDEFINED_ENTITY
                                        ? xmlNewDocText(doc, entity->content)
                                        : xmlDocCopyNodeList(doc, entity->children);
                for (xmlNodePtr copy = copies; copy != nullptr;) {
                    xmlNodePtr following = copy->next;
                    copy->next = nullptr;
                    xmlAddPrevSibling(child, copy);  // may merge copy into a text
                    copy = following;
                }
                xmlUnlinkNode(child);
                xmlFreeNode(child);
                next = parent->children;  // the copies may hold references too
            }
        } else if (child->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = child->properties; attribute; attribute = attribute->next)
                ExpandInternalEntities(doc, reinterpret_cast<xmlNodePtr>(attribute));
            ExpandInternalEntities(doc, child);
        }
        child = next;
    }
    // Texts side by side become one, as a parse that expands entities gives.
    for (xmlNodePtr child = parent->children; child != nullptr && child->next != nullptr;) {
        if (child->type == XML_TEXT_NODE && child->next->type == XML_TEXT_NODE &&
            child->name == child->next->name) {
            xmlNodePtr second = child->next;
            xmlNodeAddContent(child, second->content);
            xmlUnlinkNode(second);
            xmlFreeNode(second);
        } else {
            child = child->next;
        }
    }
}

int SpaceOf(xmlNodePtr element, int inherited) {
    xmlChar* value =
        xmlGetNsProp(element, reinterpret_cast<const xmlChar*>("space"), XML_XML_NAMESPACE);
    int space = inherited;
    if (value != nullptr) {
        const std::string text = reinterpret_cast<const char*>(value);
        if (text == "preserve") space = 1;
        if (text == "default") space = 0;
        xmlFree(value);
    }
    return space;
}

// Drops whitespace-only text holding a line break from element-only
// content (elements, comments, PIs and whitespace), outside
// xml:space="preserve".
void DropIndentation(xmlNodePtr element, int preserve) {
    preserve = SpaceOf(element, preserve);
    bool elementOnly = true;
    bool structure = false;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE || child->type == XML_COMMENT_NODE ||
            child->type == XML_PI_NODE) {
            structure = true;
        } else if (child->type != XML_TEXT_NODE || !WhitespaceOnly(child->content)) {
            elementOnly = false;
        }
    }
    for (xmlNodePtr child = element->children; child != nullptr;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            DropIndentation(child, preserve);
        } else if (preserve != 1 && elementOnly && structure && child->type == XML_TEXT_NODE &&
                   HoldsLineBreak(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

std::string SavedByLibxml2(xmlDocPtr doc) {
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &memory, &size, "UTF-8", 1);
    std::string saved(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    xmlFree(memory);
    return saved;
}

xmlParserInputPtr LoadNothing(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

// libxml2's load of bytes, with this library's rules applied by hand, saved
// by libxml2; nothing when libxml2 does not load them.
std::optional<std::string> LoadAndSaveByLibxml2(const std::string& bytes) {
    // Nothing is loaded from outside the file, for this parse alone.
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(&LoadNothing);
    xmlSetGenericErrorFunc(nullptr, &IgnoreMessage);
    xmlSetStructuredErrorFunc(nullptr, &IgnoreError);
    OwnedDoc doc(xmlReadMemory(
        bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlSetExternalEntityLoader(previous);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    if (doc == nullptr || xmlDocGetRootElement(doc.get()) == nullptr) return std::nullopt;
    ExpandInternalEntities(doc.get(), reinterpret_cast<xmlNodePtr>(doc.get()));
    for (xmlNodePtr top = doc->children; top != nullptr; top = top->next)
        if (top->type == XML_ELEMENT_NODE) DropIndentation(top, 0);
    return SavedByLibxml2(doc.get());
}

// The library's load and save of the file; nothing when it does not load.
std::optional<std::string> LoadAndSaveByLibrary(const fs::path& path, std::string& why) {
    std::shared_ptr<Document> document;
    if (Document::Create(document) < 0) return std::nullopt;
    if (!document->load(path.string().c_str())) {
        why = document->lastFailure().reason;
        return std::nullopt;
    }
    return document->xml();
}

// An excerpt on one line.
std::string Excerpt(const std::string& text, std::size_t from) {
    std::string excerpt;
    for (const char c : text.substr(from, 80))
        excerpt += c == '\n' ? std::string("\\n") : std::string(1, c);
    return excerpt;
}

struct Outcome {
    int libxml2Loads = 0;
    int libraryLoads = 0;
    int savesDiffer = 0;
    std::vector<std::string> faults;
};

void Compare(const fs::path& path, Outcome& outcome) {
    const std::optional<std::string> expected = LoadAndSaveByLibxml2(BytesOf(path));
    std::string why;
    const std::optional<std::string> saved = LoadAndSaveByLibrary(path, why);
    if (expected) ++outcome.libxml2Loads;
    if (saved) ++outcome.libraryLoads;
    if (expected && !saved) {
        outcome.faults.push_back(path.string() + ": refused: " + why);
    } else if (expected && saved && *expected != *saved) {
        ++outcome.savesDiffer;
        const auto differ =
            std::mismatch(expected->begin(), expected->end(), saved->begin(), saved->end());
        const std::size_t at = static_cast<std::size_t>(differ.first - expected->begin());
        const std::size_t from = at < 40 ? 0 : at - 40;
        outcome.faults.push_back(path.string() + ": saved differently at byte " +
                                 std::to_string(at) + ": libxml2 \"" + Excerpt(*expected, from) +
                                 "\", library \"" + Excerpt(*saved, from) + "\"");
    }
}

std::string Summary(const Outcome& outcome, std::size_t files) {
    std::string text = std::to_string(files) + " files: libxml2 loads " +
                       std::to_string(outcome.libxml2Loads) + ", the library " +
                       std::to_string(outcome.libraryLoads) + ", saves differ " +
                       std::to_string(outcome.savesDiffer);
    const std::size_t shown = std::min<std::size_t>(outcome.faults.size(), 60);
    for (std::size_t i = 0; i < shown; ++i) text += "\n  " + outcome.faults[i];
    return text;
}

std::vector<fs::path> XmlFilesUnder(const fs::path& root, bool everyFile) {
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(root, error)) return files;
    const auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(root, options, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        const fs::path& path = it->path();
        if (everyFile || path.extension() == ".xml") files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Corpus, SampleOfRealFilesLoadsAndSavesAsLibxml2Does) {
    const std::vector<fs::path> files = XmlFilesUnder(fs::path(ZEVXMLUL_FIXTURES) / "corpus", true);
    ASSERT_GE(files.size(), 20u);
    Outcome outcome;
    for (const fs::path& file : files) Compare(file, outcome);
#ifdef _WIN32
    // The DLL's own libxml2 is built without iconv: the Shift_JIS file is
    // beyond it, and so beyond the comparison.
    const int beyondLibxml2 = 1;
#else
    const int beyondLibxml2 = 0;
#endif
    EXPECT_EQ(outcome.libxml2Loads, static_cast<int>(files.size()) - beyondLibxml2)
        << Summary(outcome, files.size());
    EXPECT_TRUE(outcome.faults.empty()) << Summary(outcome, files.size());
}

// The test folders of the machine's Pythons: the system's, and those of
// pyenv's versions.
std::vector<fs::path> PythonTestFolders() {
    std::vector<fs::path> folders;
    std::vector<fs::path> libs = {"/usr/lib"};
    std::error_code error;
    if (const char* home = std::getenv("HOME"))
        for (fs::directory_iterator it(fs::path(home) / ".pyenv" / "versions", error), end;
             !error && it != end; it.increment(error))
            libs.push_back(it->path() / "lib");
    for (const fs::path& lib : libs)
        for (fs::directory_iterator it(lib, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().rfind("python", 0) == 0)
                folders.push_back(it->path() / "test");
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The machine's own files, when ZEVXMLUL_TEST_MACHINE_XML asks for them:
// "1" walks the XML files of Debian packages under /usr/share and /usr/lib,
// and every file of the Pythons' XML test data; any other value names the
// folders to walk for *.xml, separated by colons.
TEST(Corpus, MachinesXmlFilesLoadAndSaveAsLibxml2Does) {
    const char* asked = std::getenv("ZEVXMLUL_TEST_MACHINE_XML");
    if (asked == nullptr || *asked == '\0') GTEST_SKIP() << "ZEVXMLUL_TEST_MACHINE_XML is not set";
    std::vector<fs::path> files;
    if (std::string(asked) != "1") {
        std::stringstream list(asked);
        for (std::string root; std::getline(list, root, ':');)
            for (fs::path& file : XmlFilesUnder(root, false)) files.push_back(std::move(file));
    } else {
        for (const char* root : {"/usr/share", "/usr/lib"})
            for (fs::path& file : XmlFilesUnder(root, false)) files.push_back(std::move(file));
        for (const fs::path& test : PythonTestFolders())
            for (fs::path& file : XmlFilesUnder(test / "xmltestdata", true))
                files.push_back(std::move(file));
    }
    if (files.empty()) GTEST_SKIP() << "no XML files on this machine";
    Outcome outcome;
    for (const fs::path& file : files) Compare(file, outcome);
    std::cout << Summary(outcome, files.size()) << "\n";
    EXPECT_TRUE(outcome.faults.empty()) << Summary(outcome, files.size());
}

}  // namespace
}  // namespace zevxmlul::dom
