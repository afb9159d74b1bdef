/*
 * Raises E_INVALIDARG for text with a zero byte in it, where a reader of C strings would stop
 * early.
 */
#include "frame/string_arguments.h"

#include <string>

namespace zevxmlul::frame {

void RefuseZeroByte(std::string_view text, const char* what) {
    if (text.find('\0') != std::string_view::npos)
        throw _com_error(E_INVALIDARG, std::string(what) + " holds a zero byte");
}

void RefuseZeroByte(const CStringList& texts) {
    for (const CString& text : texts) RefuseZeroByte(text);
}

}  // namespace zevxmlul::frame
