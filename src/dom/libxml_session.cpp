// The libxml2 session: process-wide set-up done once (with the entity loader
// that keeps our documents to their own bytes), error capture, and the
// per-call guard that keeps libxml2's per-thread settings as the host
// program had them.

#include <mutex>
#include <string>

#include "dom/internal.h"

namespace zevxmlul::dom {

thread_local bool t_parsingOurs = false;

namespace {

thread_local LoadFailure* t_firstError = nullptr;
thread_local unsigned long t_memoryFailures = 0;
xmlExternalEntityLoader g_previousLoader = nullptr;

// Our documents load nothing but their own bytes: no external DTD, entity or
// XInclude. Other users of libxml2 in the process keep the loader they had.
xmlParserInputPtr RefuseExternalLoads(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (t_parsingOurs) return nullptr;
    return g_previousLoader != nullptr ? g_previousLoader(url, id, context) : nullptr;
}

void InitialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        AddMissingEncodings();
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&RefuseExternalLoads);
    });
}

void IgnoreGenericMessage(void*, const char*, ...) {}

}  // namespace

void NoteMemoryFailure() noexcept { ++t_memoryFailures; }

void RecordError(void*, xmlErrorPtr error) noexcept {
    // Whatever the domain (parser, tree, buffer, output): memory is no
    // verdict on the document.
    if (error != nullptr && error->code == XML_ERR_NO_MEMORY) NoteMemoryFailure();
    if (t_firstError == nullptr || error == nullptr || error->level < XML_ERR_ERROR) return;
    // Undeclared namespace prefixes do not fail a load; they are not its reason.
    if (error->domain == XML_FROM_NAMESPACE) return;
    // The first fatal error is the reason a document does not load; errors
    // the parser recovers from (an undeclared entity where an external
    // subset may declare it, an xml:id that is no NCName) do not fail it.
    const bool fatal = error->level == XML_ERR_FATAL;
    if (t_firstError->fatal || (!fatal && !t_firstError->reason.empty())) return;
    if (error->message == nullptr) return;
    // Called from libxml2's C code: nothing may be thrown through it.
    try {
        std::string message = error->message;
        // libxml2 ends its messages with a line feed, and some hold one inside.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        for (char& c : message)
            if (c == '\n' || c == '\r') c = ' ';
        t_firstError->reason = message;
        t_firstError->fatal = fatal;
        t_firstError->line = error->line;
        t_firstError->column = error->int2;  // the column, for parser errors
    } catch (...) {
        NoteMemoryFailure();
    }
}

LibxmlInitialised::LibxmlInitialised() { InitialiseLibxml(); }

LibxmlCallGuard::LibxmlCallGuard(LoadFailure* errorSink)
    : LibxmlInitialised(),
      m_genericHandler(xmlGenericError),
      m_genericContext(xmlGenericErrorContext),
      m_structuredHandler(xmlStructuredError),
      m_structuredContext(xmlStructuredErrorContext),
      m_indentOutput(xmlIndentTreeOutput),
      m_indentString(xmlTreeIndentString),
      m_noEmptyTags(xmlSaveNoEmptyTags),
      m_memoryFailuresBefore(t_memoryFailures),
      m_previousSink(t_firstError) {
    xmlSetGenericErrorFunc(nullptr, &IgnoreGenericMessage);
    xmlSetStructuredErrorFunc(nullptr, &RecordError);
    xmlIndentTreeOutput = 1;
    xmlTreeIndentString = "  ";
    xmlSaveNoEmptyTags = 0;
    t_firstError = errorSink;
}

xmlNodePtr RequireMadeNode(xmlNodePtr node, const LibxmlCallGuard& guard, const char* what) {
    const bool whole =
        node != nullptr && !guard.memoryFailed() &&
        (node->type == XML_TEXT_NODE ? node->content != nullptr : node->name != nullptr);
    if (whole) return node;
    if (node != nullptr) xmlFreeNode(node);
    Raise(E_OUTOFMEMORY, what);
}

bool LibxmlCallGuard::memoryFailed() const { return t_memoryFailures != m_memoryFailuresBefore; }

LibxmlCallGuard::~LibxmlCallGuard() {
    t_firstError = m_previousSink;
    xmlSaveNoEmptyTags = m_noEmptyTags;
    xmlTreeIndentString = m_indentString;
    xmlIndentTreeOutput = m_indentOutput;
    xmlSetStructuredErrorFunc(m_structuredContext, m_structuredHandler);
    xmlSetGenericErrorFunc(m_genericContext, m_genericHandler);
}

}  // namespace zevxmlul::dom
