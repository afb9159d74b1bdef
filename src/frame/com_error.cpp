/*
 * Formats an HRESULT and its cause into the text of a _com_error. The message is built once, in
 * the constructor, and what() only returns it.
 */
#include <cstdio>

#include "frame/hresult_table.h"
#include "zevxmlul/types.h"

namespace zevxmlul {

namespace {

std::string MessageFor(HRESULT hr, const std::string& cause) {
    std::string message = "HRESULT " + FormatHResult(hr) + " (" + frame::MeaningOf(hr) + ")";
    if (!cause.empty()) message += ": " + cause;
    return message;
}

}  // namespace

std::string FormatHResult(HRESULT hr) {
    char text[16];
    // The cast makes a negative code print as eight digits, such as 0x80004005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

_com_error::_com_error(HRESULT hr, const std::string& cause) noexcept : m_hr(hr) {
    try {
        m_message = MessageFor(hr, cause);
    } catch (...) {
        // Out of memory: what() falls back to a fixed text.
    }
}

const char* _com_error::what() const noexcept {
    // An empty message means that building it threw.
    if (!m_message.empty()) return m_message.c_str();
    return m_hr == E_OUTOFMEMORY ? "HRESULT 0x8007000E (out of memory)" : "HRESULT (error)";
}

}  // namespace zevxmlul
