/*
 * Builds the table of benchmark patterns: each pairs a step that writes the starting file with
 * variants that do the same job through the library, libxml2 or pugixml. Prepare must run before a
 * variant, with the same path and count, because the variants check their results against what it
 * wrote. The libxml2 variants go through the bare functions and the pugixml ones through the peer
 * functions here, both of which load the file anew on every call. A wrong result throws instead of
 * passing for a quick run.
 */
#include "call_patterns.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <zevxmlul/zevxmlul.h>
#include <pugixml.hpp>

#include "bare_dom.h"
#include "documents.h"
#include "frame/file_io.h"

namespace zevxmlul::bench::patterns {

namespace {

// ---------------------------------------------------------------------------
// pugixml: the same jobs with the document in memory only while one call runs
// ---------------------------------------------------------------------------

namespace peer {

// parse_default leaves out whitespace-only text and comments, so the child lists walked below hold
// no such nodes.
bool Load(const std::string& path, pugi::xml_document& doc) {
    return static_cast<bool>(doc.load_file(path.c_str(), pugi::parse_default));
}

// Serialises to memory first, then uses the same atomic replacement as the libxml2 side, so both
// pay the same way for the write.
void Save(const pugi::xml_document& doc, const std::string& path) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    frame::ReplaceFileAtomically(path, out.str());
}

pugi::xml_node ProfileNamed(const pugi::xml_document& doc, const char* internalName) {
    // A profile without InternalName compares as an empty string, since child_value() on an empty
    // node returns "" and not null.
    for (pugi::xml_node profile : doc.document_element().children())
        if (std::strcmp(profile.child("InternalName").child_value(), internalName) == 0)
            return profile;
    // The empty node tests false, and its child() and next_sibling() give empty nodes too, which
    // lets callers chain lookups and test once at the end.
    return {};
}

bool CreateDevice(const std::string& path, const char* id, const char* name) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return false;
    pugi::xml_node devices = doc.child("DEVICES");
    if (!devices) return false;
    pugi::xml_node device = devices.append_child("DEVICE");
    // Fixed to the same type that the build-up pattern passes to the other two variants.
    device.append_attribute("deviceType") = "printer";
    device.append_child("DEVICEID").text() = id;
    device.append_child("NAME").text() = name;
    Save(doc, path);
    return true;
}

bool GetValue(const std::string& path, const char* internalName, const char* key,
              std::string& value) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return false;
    pugi::xml_node element = ProfileNamed(doc, internalName).child(key);
    if (!element) return false;
    // child_value() gives the first text child only, whereas TextOf on the libxml2 side joins the
    // text of all descendants.
    value = element.child_value();
    return true;
}

bool NextProfile(const std::string& path, const char* currentName, std::string& nextName) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return false;
    pugi::xml_node next = doc.document_element().first_child();
    // An unknown name and the last profile both yield an empty node here, so both end in false
    // below.
    if (currentName != nullptr) next = ProfileNamed(doc, currentName).next_sibling();
    pugi::xml_node name = next.child("InternalName");
    if (!name) return false;
    nextName = name.child_value();
    return true;
}

}  // namespace peer

// ---------------------------------------------------------------------------
// The patterns
// ---------------------------------------------------------------------------

void Check(bool ok, const std::string& what) {
    // Throws instead of asserting, so the calls wrapped in it still run in a build with NDEBUG.
    if (!ok) throw std::runtime_error(what + " failed");
}

void WritePlain(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the generated bytes as they are, and trunc discards what an earlier run
    // left.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string DeviceName(std::size_t i) { return "Printer " + std::to_string(i); }

// The count is unused, as the directory starts empty, but Pattern::prepare calls for the
// parameter.
void PrepareEmptyDirectory(const std::string& path, std::size_t) {
    Check(DIR_createVersionAndDevices(path, "") == 1, "DIR_createVersionAndDevices");
}

void PrepareProfiles(const std::string& path, std::size_t count) {
    WritePlain(path, MakeProfiles(count, Layout::Indented).bytes);
}

// The same file, left alone long enough before the run that the library can
// trust its stamp: a file written earlier, as a host mostly walks. Files
// changed more recently than a step of their times' clock are checked by
// their bytes.
void PrepareSettledProfiles(const std::string& path, std::size_t count) {
    PrepareProfiles(path, count);
    // 150 ms leaves a margin over the tenth of a second named in the settled patterns'
    // descriptions. The wait belongs to prepare, so it stays outside the timed region.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void ReadEveryValueWithLibrary(const std::string& path, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        CString value;
        // Comparing the text as well catches a call that reports success with the wrong value. It
        // relies on MakeProfiles giving each profile the Category "folder".
        Check(SJP_GetValueFromFile(path, InternalName(i), "Category", value) && value == "folder",
              "SJP_GetValueFromFile");
    }
}

// read-every-value and full walk through a peer's own lookups, libxml2's or
// pugixml's, which take and give names alike.
using GetValueFunction = bool (*)(const std::string&, const char*, const char*, std::string&);
using NextProfileFunction = bool (*)(const std::string&, const char*, std::string&);

// Each call parses the file and searches from the first profile. With 100 distinct names that
// makes 100 parses and 1 + 2 + ... + 100 = 5,050 name comparisons.
void ReadEveryValueWithPeer(GetValueFunction getValue, const std::string& path, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string value;
        Check(getValue(path, InternalName(i).c_str(), "Category", value) && value == "folder",
              "getValue");
    }
}

void WalkWithPeer(NextProfileFunction nextProfile, const std::string& path, std::size_t count) {
    std::string next;
    std::size_t steps = 0;
    // next is both the input and the output of a step, which works because the lookups write it
    // only after their search is over. Names must be unique: a repeated one would send the walk
    // back to its first occurrence.
    for (bool more = nextProfile(path, nullptr, next); more;
         more = nextProfile(path, next.c_str(), next))
        ++steps;
    // False may mean the end or a failure, so the count decides. Three profiles take four calls:
    // three that count as steps and one that ends the walk.
    Check(steps == count, "nextProfile walk");
}

void ReadEveryValueWithLibxml2(const std::string& path, std::size_t count) {
    ReadEveryValueWithPeer(&bare::GetValue, path, count);
}

void WalkWithLibrary(const std::string& path, std::size_t count) {
    CString current, next, value;
    int status = SJP_STATUS_FIRST;
    std::size_t steps = 0;
    while (SJP_NextDestination(path, current, next, status, "", value)) {
        ++steps;
        // The name just returned becomes the starting point of the next call, and clearing the
        // status marks that call as a continuation and not a first step.
        current = next;
        status = 0;
    }
    // The loop body resets status to 0, so SJP_STATUS_LAST here must come from the call that ended
    // the loop. This tells a finished walk from one cut short by an error.
    Check(steps == count && status == SJP_STATUS_LAST, "SJP_NextDestination walk");
}

void WalkWithLibxml2(const std::string& path, std::size_t count) {
    WalkWithPeer(&bare::NextProfile, path, count);
}

}  // namespace

// A table, one entry per pattern; kept whole, longer than a function should
// be, since splitting it would scatter the table.
const std::vector<Pattern>& Patterns() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    static const std::vector<Pattern> patterns = {
        {"build-up",
         "N calls of DIR_createDevice on a directory that starts empty",
         &PrepareEmptyDirectory,
         {{"library",
           [](const std::string& path, std::size_t count) {
               for (std::size_t i = 0; i < count; ++i)
                   Check(DIR_createDevice(path, "printer", DeviceId(i), DeviceName(i), "") == 1,
                         "DIR_createDevice");
           }},
          {"libxml2",
           [](const std::string& path, std::size_t count) {
               // Call i parses and rewrites a file that already holds i devices, so 100 calls
               // parse 0 + 1 + ... + 99 = 4,950 devices in all.
               for (std::size_t i = 0; i < count; ++i)
                   Check(bare::CreateDevice(path, "printer", DeviceId(i).c_str(),
                                            DeviceName(i).c_str()),
                         "createDevice");
           }},
          {"pugixml",
           [](const std::string& path, std::size_t count) {
               for (std::size_t i = 0; i < count; ++i)
                   Check(peer::CreateDevice(path, DeviceId(i).c_str(), DeviceName(i).c_str()),
                         "createDevice");
           }}}},
        {"read-every-value",
         "SJP_GetValueFromFile once for each of N profiles",
         &PrepareProfiles,
         {{"library", &ReadEveryValueWithLibrary},
          {"libxml2", &ReadEveryValueWithLibxml2},
          {"pugixml",
           [](const std::string& path, std::size_t count) {
               // The lambda binds the pugixml lookup, giving the shared loop the two-parameter
               // shape that Run needs.
               ReadEveryValueWithPeer(&peer::GetValue, path, count);
           }}}},
        {"full walk",
         "SJP_NextDestination from status 44 until it reports 55, over N profiles",
         &PrepareProfiles,
         {{"library", &WalkWithLibrary},
          {"libxml2", &WalkWithLibxml2},
          {"pugixml", [](const std::string& path,
                         std::size_t count) { WalkWithPeer(&peer::NextProfile, path, count); }}}},
        {"listing",
         "one SJP_GetAllDestinationsFromFile call (one xmlReadFile for libxml2), the reference",
         &PrepareProfiles,
         {{"library",
           [](const std::string& path, std::size_t count) {
               CStringList names;
               Check(SJP_GetAllDestinationsFromFile(names, path) == 1 && names.size() == count,
                     "SJP_GetAllDestinationsFromFile");
           }},
          {"libxml2",
           [](const std::string& path, std::size_t count) {
               // Must start empty, because ListProfiles appends and the size is compared with
               // count.
               std::vector<std::string> names;
               Check(bare::ListProfiles(path, names) && names.size() == count, "listProfiles");
           }}}},
        {"read-every-value, settled file",
         "SJP_GetValueFromFile once for each of N profiles of a file last written more than a "
         "tenth of a second before",
         &PrepareSettledProfiles,
         {{"library", &ReadEveryValueWithLibrary}, {"libxml2", &ReadEveryValueWithLibxml2}}},
        {"full walk, settled file",
         "SJP_NextDestination from status 44 until it reports 55, over N profiles of a file last "
         "written more than a tenth of a second before",
         &PrepareSettledProfiles,
         {{"library", &WalkWithLibrary}, {"libxml2", &WalkWithLibxml2}}},
    };
    return patterns;
}

const Pattern& PatternNamed(const char* name) {
    // Compares the text, not the pointers, so name need not be the literal used in the table.
    for (const Pattern& pattern : Patterns())
        if (std::strcmp(pattern.name, name) == 0) return pattern;
    throw std::logic_error(std::string("no pattern ") + name);
}

// The result refers into pattern.variants, so pattern must outlive it; one obtained from
// PatternNamed does.
const Variant& VariantNamed(const Pattern& pattern, const char* name) {
    for (const Variant& variant : pattern.variants)
        if (std::strcmp(variant.name, name) == 0) return variant;
    throw std::logic_error(std::string("no variant ") + name + " of " + pattern.name);
}

}  // namespace zevxmlul::bench::patterns
