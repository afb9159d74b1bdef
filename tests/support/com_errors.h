#pragma once

#include <string>

#include "zevxmlul/types.h"

namespace zevxmlul::test {

// HRESULT in hex ("0x80070005") for readable assertion messages.
inline std::string hex(HRESULT hr) { return FormatHResult(hr); }

// What a call raised: the hex of a _com_error, "none" when it raised nothing.
template <class Call>
std::string raised(Call&& call) {
    try {
        call();
    } catch (const _com_error& error) {
        return hex(error.Error());
    }
    return "none";
}

}  // namespace zevxmlul::test
