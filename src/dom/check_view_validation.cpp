// The validation of the file check's view against an XML Schema, parsed
// once per process and shared by the checks on every thread.

#include <libxml/xmlschemas.h>

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dom/check_view.h"
#include "dom/check_view_tree.h"
#include "dom/internal.h"

namespace zevxmlul::dom {

namespace {

// The processed schemas of this process, by name: parsed on first use and
// never changed after, so that validation contexts on any thread share them.
// The store lives as long as the process, past the destruction of statics,
// so that no check running at exit finds it gone.
class SchemaStore {
public:
    static xmlSchemaPtr Get(std::string_view text, const std::string& name) {
        static SchemaStore* const store = new SchemaStore();
        std::lock_guard<std::mutex> lock(store->m_mutex);
        auto found = store->m_schemas.find(name);
        if (found != store->m_schemas.end()) return found->second;
        xmlSchemaPtr schema = Parse(text, name);
        try {
            store->m_schemas.emplace(name, schema);
        } catch (...) {
            xmlSchemaFree(schema);
            throw;
        }
        return schema;
    }

private:
    static xmlSchemaPtr Parse(std::string_view text, const std::string& name) {
        LibxmlCallGuard guard;
        xmlSchemaParserCtxtPtr context =
            xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
        if (context == nullptr) Raise(E_OUTOFMEMORY, "cannot read the schema " + name);
        // A schema of ours imports nothing; should one try, the loader
        // refuses while this is set.
        t_parsingOurs = true;
        xmlSchemaPtr schema = xmlSchemaParse(context);
        t_parsingOurs = false;
        xmlSchemaFreeParserCtxt(context);
        // A schema parsed short of memory may lack a part: it is never kept.
        if (guard.memoryFailed()) {
            if (schema != nullptr) xmlSchemaFree(schema);
            Raise(E_OUTOFMEMORY, "cannot read the schema " + name);
        }
        if (schema == nullptr) Raise(E_FAIL, "the schema " + name + " does not parse");
        return schema;
    }

    std::mutex m_mutex;
    std::map<std::string, xmlSchemaPtr> m_schemas;
};

struct ValidationSink {
    std::vector<std::pair<xmlNodePtr, SchemaFinding>> findings;
};

void CollectSchemaError(void* context, xmlErrorPtr error) {
    auto* sink = static_cast<ValidationSink*>(context);
    if (error == nullptr || error->level == XML_ERR_WARNING) return;
    // Memory is no verdict on the file: the validation is void.
    if (error->code == XML_ERR_NO_MEMORY) {
        NoteMemoryFailure();
        return;
    }
    SchemaFinding finding;
    finding.line = error->line;
    finding.message = error->message != nullptr ? error->message : "";
    while (!finding.message.empty() &&
           (finding.message.back() == '\n' || finding.message.back() == ' '))
        finding.message.pop_back();
    xmlNodePtr node = static_cast<xmlNodePtr>(error->node);
    if (node != nullptr && node->type == XML_ATTRIBUTE_NODE) {
        finding.attribute = QualifiedName(node->name, reinterpret_cast<xmlAttrPtr>(node)->ns);
        node = node->parent;
    } else {
        // Errors about an attribute name its element as their node, and the
        // attribute in the message: "Element 'e', attribute 'a': ...".
        constexpr std::string_view kMark = "', attribute '";
        const std::size_t mark = finding.message.find(kMark);
        if (finding.message.rfind("Element '", 0) == 0 && mark != std::string::npos) {
            const std::size_t from = mark + kMark.size();
            const std::size_t to = finding.message.find('\'', from);
            if (to != std::string::npos)
                finding.attribute = finding.message.substr(from, to - from);
        }
    }
    sink->findings.emplace_back(node, std::move(finding));
}

}  // namespace

std::vector<SchemaFinding> CheckView::Validate(std::string_view schemaText,
                                               const std::string& schemaName) const {
    std::vector<SchemaFinding> result;
    if (!m_loaded) return result;
    xmlSchemaPtr schema = SchemaStore::Get(schemaText, schemaName);
    ValidationSink sink;
    {
        LibxmlCallGuard guard;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        // libxml2 hands back a context that lacks a part it could not
        // allocate, and validating with it crashes.
        if (context != nullptr && guard.memoryFailed()) {
            xmlSchemaFreeValidCtxt(context);
            context = nullptr;
        }
        if (context == nullptr) Raise(E_OUTOFMEMORY, "cannot validate against " + schemaName);
        xmlSchemaSetValidStructuredErrors(context, &CollectSchemaError, &sink);
        t_parsingOurs = true;
        xmlSchemaValidateDoc(context, m_tree->doc);
        t_parsingOurs = false;
        xmlSchemaFreeValidCtxt(context);
        if (guard.memoryFailed()) Raise(E_OUTOFMEMORY, "out of memory while validating");
    }
    if (sink.findings.empty()) return result;
    std::unordered_map<xmlNodePtr, int> indexOf;
    for (std::size_t i = 0; i < m_tree->nodes.size(); ++i)
        indexOf.emplace(m_tree->nodes[i], static_cast<int>(i));
    for (auto& [node, finding] : sink.findings) {
        const auto found = indexOf.find(node);
        if (found != indexOf.end()) finding.element = found->second;
        result.push_back(std::move(finding));
    }
    return result;
}

}  // namespace zevxmlul::dom
