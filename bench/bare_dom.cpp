/*
 * Runs single reads and edits on directory, print list and profile XML files through libxml2
 * alone. Each job parses the file into a tree owned by a unique_ptr, finds its place by walking
 * sibling elements, then either copies text out or changes the tree and writes it back whole. No
 * state of its own is kept between calls. A lookup that fails returns false before Save is
 * reached. Node pointers passed between the helpers belong to the tree and die with it, so results
 * leave as std::string copies.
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

// Casts without copying, so the text must stay alive for the call it is passed to. libxml2 expects
// it to be UTF-8.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// As a host would load a file: libxml2 reads it itself.
Doc Load(const std::string& path) {
    // Dropping whitespace-only text nodes lets Save indent the tree afresh. A file that cannot be
    // read or parsed gives an empty Doc, which callers must test for.
    return Doc(xmlReadFile(
        path.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// Needs a loaded doc; callers have already found a node in it.
void Save(const Doc& doc, const std::string& path) {
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    // Copied by size, so the buffer, which libxml2 allocated, can be released with xmlFree before
    // the file is written.
    std::string bytes(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    xmlFree(memory);
    frame::ReplaceFileAtomically(path, bytes);
}

// Null stands for a failed load as well as a root of another name, so callers need one test.
xmlNodePtr Root(const Doc& doc, const char* name) {
    xmlNodePtr element = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return element != nullptr && xmlStrEqual(element->name, X(name)) ? element : nullptr;
}

// The first element at or after node, named name (any name when null).
xmlNodePtr ElementFrom(xmlNodePtr node, const char* name) {
    // Sibling lists also hold text and comment nodes, hence the type test. A null start falls
    // straight through, so an empty child list needs no check.
    for (; node != nullptr; node = node->next)
        if (node->type == XML_ELEMENT_NODE && (name == nullptr || xmlStrEqual(node->name, X(name))))
            return node;
    return nullptr;
}
xmlNodePtr Child(xmlNodePtr parent, const char* name) {
    return ElementFrom(parent->children, name);
}
// Starts past node itself; starting at node would return the same element forever.
xmlNodePtr NextSibling(xmlNodePtr node, const char* name) { return ElementFrom(node->next, name); }

std::string TextOf(xmlNodePtr element) {
    // Gathers the text of all descendants into a new buffer, which the caller must free.
    xmlChar* content = xmlNodeGetContent(element);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The element among the siblings from first whose child `key` holds text.
xmlNodePtr FindByChildText(xmlNodePtr first, const char* name, const char* key, const char* text) {
    // The first match wins when texts repeat. Elements lacking the key child are passed over, and
    // the comparison is exact, including case and spaces.
    for (xmlNodePtr element = ElementFrom(first, name); element;
         element = NextSibling(element, name)) {
        xmlNodePtr id = Child(element, key);
        if (id != nullptr && TextOf(id) == text) return element;
    }
    return nullptr;
}

xmlNodePtr FindDevice(const Doc& doc, const char* deviceId) {
    xmlNodePtr devices = Root(doc, "DEVICES");
    return devices != nullptr ? FindByChildText(devices->children, "DEVICE", "DEVICEID", deviceId)
                              : nullptr;
}

// Unlike FindDevice, this accepts a root of any name and treats each element below it as a
// profile.
xmlNodePtr FindProfile(const Doc& doc, const char* internalName) {
    xmlNodePtr master = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return master != nullptr
               ? FindByChildText(master->children, nullptr, "InternalName", internalName)
               : nullptr;
}

}  // namespace

void Initialise() {
    xmlInitParser();
    // A throwaway document of 4 bytes, freed on return.
    Doc doc(xmlReadMemory("<a/>", 4, nullptr, nullptr, XML_PARSE_NONET));
}

// Existing ids are not looked up, so a repeated id appends a second DEVICE, while FindDevice keeps
// finding the first.
bool CreateDevice(const std::string& path, const char* type, const char* id, const char* name) {
    Doc doc = Load(path);
    xmlNodePtr devices = Root(doc, "DEVICES");
    if (devices == nullptr) return false;
    xmlNodePtr device = xmlNewChild(devices, nullptr, X("DEVICE"), nullptr);
    xmlNewProp(device, X("deviceType"), X(type));
    // xmlNewTextChild takes the text literally, so an id such as A&B is escaped on output;
    // xmlNewChild would read the & as the start of an entity reference.
    xmlNewTextChild(device, nullptr, X("DEVICEID"), X(id));
    xmlNewTextChild(device, nullptr, X("NAME"), X(name));
    Save(doc, path);
    return true;
}

bool CreateService(const std::string& path, const char* deviceId, const char* serviceId,
                   const char* action) {
    Doc doc = Load(path);
    xmlNodePtr device = FindDevice(doc, deviceId);
    if (device == nullptr) return false;
    xmlNodePtr services = Child(device, "SERVICELIST");
    if (services == nullptr) {
        xmlNodePtr anchor = Child(device, "NAME");
        // The new node belongs to no parent until one of the two adds below links it. Placing it
        // after NAME turns DEVICEID, NAME into DEVICEID, NAME, SERVICELIST.
        services = xmlNewDocNode(doc.get(), nullptr, X("SERVICELIST"), nullptr);
        if (anchor != nullptr)
            xmlAddNextSibling(anchor, services);
        else
            xmlAddChild(device, services);
    }
    xmlNodePtr service = xmlNewChild(services, nullptr, X("SERVICE"), nullptr);
    xmlNewTextChild(service, nullptr, X("SERVICEID"), X(serviceId));
    xmlNewTextChild(service, nullptr, X("ACTION"), X(action));
    Save(doc, path);
    return true;
}

bool RemoveDevice(const std::string& path, const char* deviceId) {
    Doc doc = Load(path);
    xmlNodePtr device = FindDevice(doc, deviceId);
    if (device == nullptr) return false;
    // Unlink first: xmlFreeNode does not detach the node, and Save would then walk into freed
    // memory.
    xmlUnlinkNode(device);
    xmlFreeNode(device);
    Save(doc, path);
    return true;
}

bool AddFile(const std::string& path, const char* name, const char* sequence, const char* type) {
    Doc doc = Load(path);
    xmlNodePtr printlist = Root(doc, "printlist");
    xmlNodePtr files = printlist != nullptr ? Child(printlist, "files") : nullptr;
    if (files == nullptr) return false;
    // The name becomes the element's own text and the other two become attributes, matching where
    // ReadSortedFiles looks.
    xmlNodePtr file = xmlNewTextChild(files, nullptr, X("file"), X(name));
    xmlNewProp(file, X("sequence"), X(sequence));
    xmlNewProp(file, X("type"), X(type));
    Save(doc, path);
    return true;
}

bool ReadSortedFiles(const std::string& path, std::vector<FileRecord>& records) {
    Doc doc = Load(path);
    xmlNodePtr printlist = Root(doc, "printlist");
    xmlNodePtr files = printlist != nullptr ? Child(printlist, "files") : nullptr;
    if (files == nullptr) return false;
    for (xmlNodePtr file = Child(files, "file"); file; file = NextSibling(file, "file")) {
        FileRecord record;
        record.fileName = TextOf(file);
        xmlChar* sequence = xmlGetProp(file, X("sequence"));
        // A missing attribute counts as 0, and so does text with no leading number; "12a" gives
        // 12.
        record.sequenceNum =
            sequence != nullptr ? std::atoi(reinterpret_cast<const char*>(sequence)) : 0;
        xmlFree(sequence);
        xmlChar* type = xmlGetProp(file, X("type"));
        if (type != nullptr) record.fileType = reinterpret_cast<const char*>(type);
        xmlFree(type);
        records.push_back(std::move(record));
    }
    // Sorts everything in the vector, including records the caller already had there. std::sort is
    // not stable, so equal numbers may come out in any order.
    std::sort(records.begin(), records.end(), [](const FileRecord& a, const FileRecord& b) {
        return a.sequenceNum < b.sequenceNum;
    });
    return true;
}

bool GetValue(const std::string& path, const char* internalName, const char* key,
              std::string& value) {
    Doc doc = Load(path);
    xmlNodePtr profile = FindProfile(doc, internalName);
    xmlNodePtr element = profile != nullptr ? Child(profile, key) : nullptr;
    if (element == nullptr) return false;
    // Written only on success. An element that is present but empty gives true and an empty
    // string.
    value = TextOf(element);
    return true;
}

bool ModifyValue(const std::string& path, const char* internalName, const char* key,
                 const char* newValue) {
    Doc doc = Load(path);
    xmlNodePtr profile = FindProfile(doc, internalName);
    if (profile == nullptr) return false;
    xmlNodePtr element = Child(profile, key);
    if (element != nullptr) {
        // xmlNodeSetContent parses entity references, so A&B must go in as A&amp;B to be stored as
        // A&B.
        xmlChar* escaped = xmlEncodeSpecialChars(doc.get(), X(newValue));
        xmlNodeSetContent(element, escaped);
        xmlFree(escaped);
    } else {
        // Takes the raw value, since this call escapes by itself; passing the escaped text would
        // escape it twice.
        xmlNewTextChild(profile, nullptr, X(key), X(newValue));
    }
    Save(doc, path);
    return true;
}

bool ListProfiles(const std::string& path, std::vector<std::string>& names) {
    Doc doc = Load(path);
    xmlNodePtr master = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (master == nullptr) return false;
    for (xmlNodePtr profile = Child(master, nullptr); profile;
         profile = NextSibling(profile, nullptr)) {
        xmlNodePtr name = Child(profile, "InternalName");
        // Names gathered before the nameless profile stay in the vector although the result is
        // false.
        if (name == nullptr) return false;
        names.push_back(TextOf(name));
    }
    return true;
}

bool NextProfile(const std::string& path, const char* currentName, std::string& nextName) {
    Doc doc = Load(path);
    xmlNodePtr master = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (master == nullptr) return false;
    xmlNodePtr next = Child(master, nullptr);
    if (currentName != nullptr) {
        xmlNodePtr current =
            FindByChildText(master->children, nullptr, "InternalName", currentName);
        // An unknown current name ends in false, just as the last profile does.
        next = current != nullptr ? NextSibling(current, nullptr) : nullptr;
    }
    xmlNodePtr name = next != nullptr ? Child(next, "InternalName") : nullptr;
    if (name == nullptr) return false;
    // currentName may point into nextName, as in WalkWithPeer, so this assignment must come after
    // its last use.
    nextName = TextOf(name);
    return true;
}

}  // namespace zevxmlul::bench::bare
