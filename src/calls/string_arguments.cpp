#include "calls/string_arguments.h"

#include <string>

#include "frame/last_error.h"

namespace zevxmlul::calls {

void RefuseZeroByte(std::string_view text, const char* what) {
    if (text.find('\0') != std::string_view::npos)
        frame::RaiseFailure(ErrorKind::BadArgument, E_INVALIDARG, std::string(),
                            std::string(what) + " holds a zero byte");
}

void RefuseZeroByte(const CStringList& texts) {
    for (const CString& text : texts) RefuseZeroByte(text);
}

}  // namespace zevxmlul::calls
