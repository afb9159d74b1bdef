/*
 * Each job parses its file into a fresh libxml2 tree, finds its nodes by element name or by the
 * text of a child element, and then reads or edits them. No tree is kept between calls: a Doc owns
 * it and frees it on every return path. The lookup helpers turn a failed parse or a missing
 * element into a null pointer, so a job tests for null before it touches a node. Edits happen in
 * memory and reach the disk only through save, so an editing job that returns false has left the
 * file as it was.
 */
#include "bare_dom.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "frame/file_io.h"

namespace zevxmlul::bench::bare {

namespace {

// libxml2 strings are unsigned char and hold UTF-8. The cast converts nothing, so text must
// already be UTF-8.
const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// unique_ptr does not call its deleter for a null pointer, so a failed parse needs no special
// case.
struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// As a host would load a file: libxml2 reads it itself.
Doc load(const std::string& path) {
    // Dropping blank nodes matters for save as well: libxml2 does not indent the content of an
    // element that has text children, so kept whitespace would spoil the formatted output. A file
    // that cannot be read or parsed gives a null Doc, without messages on stderr.
    return Doc(xmlReadFile(
        path.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

void save(const Doc& doc, const std::string& path) {
    xmlChar* memory = nullptr;
    int size = 0;
    // libxml2 allocates the buffer and reports its length. The bytes are copied into a string so
    // that the buffer can go back through xmlFree before the file is replaced.
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    std::string bytes(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    xmlFree(memory);
    frame::ReplaceFileAtomically(path, bytes);
}

// Null for a failed parse, a document without a root and a root of another name alike.
xmlNodePtr root(const Doc& doc, const char* name) {
    xmlNodePtr element = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return element != nullptr && xmlStrEqual(element->name, x(name)) ? element : nullptr;
}

// The first element at or after node, named name (any name when null).
xmlNodePtr elementFrom(xmlNodePtr node, const char* name) {
    // Text, comments and processing instructions sit in the same sibling list as elements, so the
    // type is tested before the name.
    for (; node != nullptr; node = node->next)
        if (node->type == XML_ELEMENT_NODE && (name == nullptr || xmlStrEqual(node->name, x(name))))
            return node;
    return nullptr;
}
// Looks at direct children only, never deeper. The parent must not be null.
xmlNodePtr child(xmlNodePtr parent, const char* name) {
    return elementFrom(parent->children, name);
}
// Starts behind node, so a loop built on it moves on even when node itself has the wanted name.
xmlNodePtr nextSibling(xmlNodePtr node, const char* name) { return elementFrom(node->next, name); }

std::string textOf(xmlNodePtr element) {
    // The content is an allocated copy that joins the text of all descendants, with entities
    // resolved. The caller has to free it; null becomes an empty string.
    xmlChar* content = xmlNodeGetContent(element);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The element among the siblings from first whose child `key` holds text.
xmlNodePtr findByChildText(xmlNodePtr first, const char* name, const char* key, const char* text) {
    for (xmlNodePtr element = elementFrom(first, name); element;
         element = nextSibling(element, name)) {
        // Just the first `key` child of an element is compared, and an element without one is
        // passed over. The scan is linear, so a match at the end of the list costs the most.
        xmlNodePtr id = child(element, key);
        if (id != nullptr && textOf(id) == text) return element;
    }
    return nullptr;
}

xmlNodePtr findDevice(const Doc& doc, const char* deviceId) {
    xmlNodePtr devices = root(doc, "DEVICES");
    return devices != nullptr ? findByChildText(devices->children, "DEVICE", "DEVICEID", deviceId)
                              : nullptr;
}

// Profile elements each carry a name of their own, so the search accepts any element name and any
// root.
xmlNodePtr findProfile(const Doc& doc, const char* internalName) {
    xmlNodePtr master = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return master != nullptr
               ? findByChildText(master->children, nullptr, "InternalName", internalName)
               : nullptr;
}

}  // namespace

void Initialise() {
    xmlInitParser();
    // The 4 is the length of "<a/>" in bytes. The document is freed again on return.
    Doc doc(xmlReadMemory("<a/>", 4, nullptr, nullptr, XML_PARSE_NONET));
}

bool CreateDevice(const std::string& path, const char* type, const char* id, const char* name) {
    Doc doc = load(path);
    xmlNodePtr devices = root(doc, "DEVICES");
    if (devices == nullptr) return false;
    xmlNodePtr device = xmlNewChild(devices, nullptr, x("DEVICE"), nullptr);
    xmlNewProp(device, x("deviceType"), x(type));
    // xmlNewTextChild escapes its text, so an id or name containing & or < is stored literally;
    // xmlNewChild would read & as the start of an entity reference.
    xmlNewTextChild(device, nullptr, x("DEVICEID"), x(id));
    xmlNewTextChild(device, nullptr, x("NAME"), x(name));
    save(doc, path);
    return true;
}

bool CreateService(const std::string& path, const char* deviceId, const char* serviceId,
                   const char* action) {
    Doc doc = load(path);
    xmlNodePtr device = findDevice(doc, deviceId);
    if (device == nullptr) return false;
    xmlNodePtr services = child(device, "SERVICELIST");
    if (services == nullptr) {
        // A new SERVICELIST goes directly behind NAME, ahead of whatever follows it in the device.
        // Without a NAME it becomes the last child.
        xmlNodePtr anchor = child(device, "NAME");
        services = xmlNewDocNode(doc.get(), nullptr, x("SERVICELIST"), nullptr);
        if (anchor != nullptr)
            xmlAddNextSibling(anchor, services);
        else
            xmlAddChild(device, services);
    }
    xmlNodePtr service = xmlNewChild(services, nullptr, x("SERVICE"), nullptr);
    xmlNewTextChild(service, nullptr, x("SERVICEID"), x(serviceId));
    xmlNewTextChild(service, nullptr, x("ACTION"), x(action));
    save(doc, path);
    return true;
}

bool RemoveDevice(const std::string& path, const char* deviceId) {
    Doc doc = load(path);
    xmlNodePtr device = findDevice(doc, deviceId);
    if (device == nullptr) return false;
    // xmlFreeNode frees the element with its subtree but does not detach it. Without the unlink
    // the siblings would still point at freed memory, and freeing the document would visit it
    // again.
    xmlUnlinkNode(device);
    xmlFreeNode(device);
    save(doc, path);
    return true;
}

bool AddFile(const std::string& path, const char* name, const char* sequence, const char* type) {
    Doc doc = load(path);
    xmlNodePtr printlist = root(doc, "printlist");
    xmlNodePtr files = printlist != nullptr ? child(printlist, "files") : nullptr;
    if (files == nullptr) return false;
    xmlNodePtr file = xmlNewTextChild(files, nullptr, x("file"), x(name));
    xmlNewProp(file, x("sequence"), x(sequence));
    xmlNewProp(file, x("type"), x(type));
    save(doc, path);
    return true;
}

bool ReadSortedFiles(const std::string& path, std::vector<FileRecord>& records) {
    Doc doc = load(path);
    xmlNodePtr printlist = root(doc, "printlist");
    xmlNodePtr files = printlist != nullptr ? child(printlist, "files") : nullptr;
    if (files == nullptr) return false;
    for (xmlNodePtr file = child(files, "file"); file; file = nextSibling(file, "file")) {
        FileRecord record;
        record.fileName = textOf(file);
        // xmlGetProp returns an allocated copy, or null when the attribute is absent. A missing
        // sequence counts as 0, as does one that does not start with a number.
        xmlChar* sequence = xmlGetProp(file, x("sequence"));
        record.sequenceNum =
            sequence != nullptr ? std::atoi(reinterpret_cast<const char*>(sequence)) : 0;
        xmlFree(sequence);
        xmlChar* type = xmlGetProp(file, x("type"));
        if (type != nullptr) record.fileType = reinterpret_cast<const char*>(type);
        xmlFree(type);
        records.push_back(std::move(record));
    }
    // The whole vector is sorted, including records the caller passed in. std::sort is not stable,
    // so records with equal sequence numbers may come out in any order.
    std::sort(records.begin(), records.end(), [](const FileRecord& a, const FileRecord& b) {
        return a.sequenceNum < b.sequenceNum;
    });
    return true;
}

bool GetValue(const std::string& path, const char* internalName, const char* key,
              std::string& value) {
    Doc doc = load(path);
    xmlNodePtr profile = findProfile(doc, internalName);
    xmlNodePtr element = profile != nullptr ? child(profile, key) : nullptr;
    if (element == nullptr) return false;
    value = textOf(element);
    return true;
}

bool ModifyValue(const std::string& path, const char* internalName, const char* key,
                 const char* newValue) {
    Doc doc = load(path);
    xmlNodePtr profile = findProfile(doc, internalName);
    if (profile == nullptr) return false;
    xmlNodePtr element = child(profile, key);
    if (element != nullptr) {
        // xmlNodeSetContent expects entity references in its input, so raw text must be escaped
        // first: a&b goes in as a&amp;b and is held in the tree as a&b. The branch for a missing
        // key passes raw text, because xmlNewTextChild escapes by itself.
        xmlChar* escaped = xmlEncodeSpecialChars(doc.get(), x(newValue));
        xmlNodeSetContent(element, escaped);
        xmlFree(escaped);
    } else {
        xmlNewTextChild(profile, nullptr, x(key), x(newValue));
    }
    save(doc, path);
    return true;
}

bool ListProfiles(const std::string& path, std::vector<std::string>& names) {
    Doc doc = load(path);
    xmlNodePtr master = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (master == nullptr) return false;
    for (xmlNodePtr profile = child(master, nullptr); profile;
         profile = nextSibling(profile, nullptr)) {
        xmlNodePtr name = child(profile, "InternalName");
        // One profile without an InternalName fails the whole listing, but the names gathered
        // before it stay in the vector.
        if (name == nullptr) return false;
        names.push_back(textOf(name));
    }
    return true;
}

bool NextProfile(const std::string& path, const char* currentName, std::string& nextName) {
    Doc doc = load(path);
    xmlNodePtr master = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (master == nullptr) return false;
    xmlNodePtr next = child(master, nullptr);
    if (currentName != nullptr) {
        xmlNodePtr current =
            findByChildText(master->children, nullptr, "InternalName", currentName);
        // An unknown currentName and the last profile both lead to null here and so to false,
        // which is how a walk ends.
        next = current != nullptr ? nextSibling(current, nullptr) : nullptr;
    }
    xmlNodePtr name = next != nullptr ? child(next, "InternalName") : nullptr;
    if (name == nullptr) return false;
    // The output is written after currentName has been used for the last time, so a caller may
    // pass nextName.c_str() as currentName.
    nextName = textOf(name);
    return true;
}

}  // namespace zevxmlul::bench::bare
