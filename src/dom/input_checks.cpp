// Checks on names and texts before they go into a document: what XML cannot
// carry, and what libxml2's parser would refuse to read back.

#include <libxml/parserInternals.h>

#include <cstring>
#include <string>

#include "dom/internal.h"
#include "dom/text_checks.h"
#include "frame/utf8.h"

namespace zevxmlul::dom {

void RequireXmlName(const char* name, const char* what) {
    if (name == nullptr || *name == '\0') Raise(E_INVALIDARG, std::string("empty ") + what);
    // libxml2's parser refuses longer names: such a document could be written
    // but never loaded again.
    if (std::strlen(name) > XML_MAX_NAME_LENGTH)
        Raise(E_INVALIDARG, std::string("the ") + what + " is longer than 50,000 bytes");
    // A name with more than one colon, or one at either end, is not a
    // qualified name, and namespace-aware parsing would not read it back.
    if (!frame::IsValidUtf8(name) || xmlValidateName(AsXml(name), 0) != 0 ||
        xmlValidateQName(AsXml(name), 0) != 0)
        Raise(E_INVALIDARG, std::string("not a valid XML ") + what + ": \"" + name + "\"");
}

void RequireXmlText(const char* text) {
    if (!frame::IsValidUtf8(text))
        Raise(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), "the text is not valid UTF-8");
    if (!HoldsOnlyXmlCharacters(text))
        Raise(E_INVALIDARG, "the text holds a character that XML 1.0 cannot carry");
}

namespace {

// libxml2's parser refuses a text node of more than 10,000,000 bytes and an
// attribute value of 10,000,000 bytes as written in the file, counted with a
// few bytes of look-ahead. Anything larger could be saved but not loaded
// again; these limits stay clear of the parser's.
constexpr std::size_t kMaxText = XML_MAX_TEXT_LENGTH - 100000;
constexpr std::size_t kMaxWrittenAttributeValue = XML_MAX_TEXT_LENGTH - 100000;

// The length of an attribute value once the serialiser has escaped it.
std::size_t WrittenAttributeLength(const char* value) {
    std::size_t length = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        switch (*c) {
        case '&': length += 5; break;  // &amp;
        case '<':
        case '>': length += 4; break;   // &lt; &gt;
        case '"': length += 6; break;   // &quot;
        case '\t': length += 4; break;  // &#9;
        case '\n':
        case '\r': length += 5; break;  // &#10; &#13;
        default: length += 1;
        }
    }
    return length;
}

}  // namespace

void RequireLoadableText(const char* text) {
    if (std::strlen(text) > kMaxText)
        Raise(E_INVALIDARG, "the text is too long to be read back (about 10 MB)");
}

void RequireLoadableAttributeValue(const char* value) {
    if (WrittenAttributeLength(value) > kMaxWrittenAttributeValue)
        Raise(E_INVALIDARG, "the attribute value is too long to be read back (about 10 MB)");
}

}  // namespace zevxmlul::dom
