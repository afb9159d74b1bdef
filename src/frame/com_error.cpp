#include <cstdio>

#include "zevxmlul/types.h"

namespace zevxmlul {

namespace {

const char* MeaningOf(HRESULT hr) {
    switch (static_cast<std::uint32_t>(hr)) {
    case 0x80004003u: return "invalid pointer: no document or no position";
    case 0x8007000Eu: return "out of memory";
    case 0x80070057u: return "invalid argument";
    case 0x80004005u: return "unspecified failure";
    case 0x80070005u: return "access denied";
    case 0x80040154u: return "class not registered";
    case 0x80070002u: return "file not found";
    case 0x80070003u: return "path not found";
    case 0x8007001Du: return "write fault";
    case 0x8007001Eu: return "read fault";
    case 0x80070020u: return "sharing violation: the file is in use";
    case 0x80070027u:
    case 0x80070070u: return "disk full";
    case 0x800700CEu: return "file name too long";
    case 0x8007010Bu: return "not a file";
    case 0x80070459u: return "no Unicode translation: text is not valid UTF-8";
    default: return "error";
    }
}

std::string MessageFor(HRESULT hr, const std::string& cause) {
    std::string message = "HRESULT " + FormatHResult(hr) + " (" + MeaningOf(hr) + ")";
    if (!cause.empty()) message += ": " + cause;
    return message;
}

}  // namespace

std::string FormatHResult(HRESULT hr) {
    char text[16];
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
    if (!m_message.empty()) return m_message.c_str();
    return m_hr == E_OUTOFMEMORY ? "HRESULT 0x8007000E (out of memory)" : "HRESULT (error)";
}

}  // namespace zevxmlul
