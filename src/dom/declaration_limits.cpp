// Limits on the declarations of a document type declaration that would cost
// the parser time out of proportion to the bytes.

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/valid.h>

#include <string>
#include <string_view>
#include <utility>

#include "dom/internal.h"
#include "dom/parsing.h"

namespace zevxmlul::dom {

namespace {

// The limits of the parse in progress on this thread; the callbacks get
// only the parser context, whose private field the indentation rule holds.
thread_local DeclarationLimits* t_limits = nullptr;

std::string Quoted(const xmlChar* name) { return "\"" + FromXml(name) + "\""; }

}  // namespace

DeclarationLimits::DeclarationLimits(xmlParserCtxtPtr context)
    : m_context(context), m_outer(t_limits) {
    context->sax->entityDecl = &onEntityDecl;
    context->sax->attributeDecl = &onAttributeDecl;
    t_limits = this;
}

DeclarationLimits::~DeclarationLimits() { t_limits = m_outer; }

DeclarationLimits* DeclarationLimits::ours(void* context) {
    DeclarationLimits* limits = t_limits;
    return limits != nullptr && limits->m_context == context ? limits : nullptr;
}

void DeclarationLimits::onEntityDecl(void* context, const xmlChar* name, int type,
                                     const xmlChar* publicId, const xmlChar* systemId,
                                     xmlChar* content) {
    DeclarationLimits* limits = ours(context);
    // Refused also when memory ran out while judging it.
    bool admitted = limits == nullptr;
    if (limits != nullptr)
        ContainedInCallback(context, [&] { admitted = limits->admitsEntity(name, type, content); });
    if (!admitted) return;
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

void DeclarationLimits::onAttributeDecl(void* context, const xmlChar* element, const xmlChar* name,
                                        int type, int def, const xmlChar* defaultValue,
                                        xmlEnumerationPtr values) {
    DeclarationLimits* limits = ours(context);
    // Refused also when memory ran out while judging it.
    bool admitted = limits == nullptr;
    if (limits != nullptr)
        ContainedInCallback(
            context, [&] { admitted = limits->admitsAttribute(element, type, def, defaultValue); });
    if (!admitted) {
        // The declaration's callback owns its list of values.
        if (values != nullptr) xmlFreeEnumeration(values);
        return;
    }
    xmlSAX2AttributeDecl(context, element, name, type, def, defaultValue, values);
}

bool DeclarationLimits::admitsEntity(const xmlChar* name, int type, const xmlChar* content) {
    if (content == nullptr) return true;
    const bool general = type == XML_INTERNAL_GENERAL_ENTITY;
    if (!general && type != XML_INTERNAL_PARAMETER_ENTITY) return true;
    AttributeLimit limit = general ? AttributeLimit() : AttributeLimit::ForDeclarations();
    if (limit.scan(reinterpret_cast<const char*>(content))) return true;
    refuse("in the entity " + Quoted(name) + ": " + limit.refusal());
    return false;
}

bool DeclarationLimits::admitsAttribute(const xmlChar* element, int type, int def,
                                        const xmlChar* defaultValue) {
    // libxml2 adds a default to start tags under the same condition.
    const bool defaulted =
        defaultValue != nullptr && def != XML_ATTRIBUTE_IMPLIED && def != XML_ATTRIBUTE_REQUIRED;
    const bool id = type == XML_ATTRIBUTE_ID;
    if (!defaulted && !id) return true;
    Counts& counts = m_counts[FromXml(element)];
    if (defaulted && ++counts.defaults > kMaxDefaultsPerElementType) {
        refuse("the document type declaration gives the element " + Quoted(element) +
               " more than " + std::to_string(kMaxDefaultsPerElementType) +
               " attribute defaults, more than this library reads");
        return false;
    }
    if (id && ++counts.ids > kMaxIdsPerElementType) {
        refuse("the document type declaration gives the element " + Quoted(element) +
               " more than " + std::to_string(kMaxIdsPerElementType) +
               " ID attributes, more than this library reads");
        return false;
    }
    return true;
}

void DeclarationLimits::RefuseLostReference(const xmlChar* name) {
    if (t_limits == nullptr || !t_limits->m_refusal.empty()) return;
    t_limits->refuse("an attribute value refers to the entity " + Quoted(name) +
                     ", which the document does not declare; this library cannot keep such a "
                     "reference");
}

void DeclarationLimits::refuse(std::string reason) {
    m_refusal = std::move(reason);
    // The document's own input is the first; a parameter entity being read
    // stands above it.
    m_line = m_context->inputNr > 0 ? m_context->inputTab[0]->line : 0;
    xmlStopParser(m_context);
}

}  // namespace zevxmlul::dom
