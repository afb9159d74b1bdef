#pragma once

// The failure record of the C interface, and the guard every entry runs in,
// which keeps exceptions inside.

#include <utility>

#include "zevxmlul/types.h"
#include "zevxmlul/zevxmlul_c.h"

namespace zevxmlul::capi {

// This thread's record of the last failure of a C entry. Each entry clears it
// first, so that afterwards it tells about that entry alone.
void BeginCall() noexcept;

// Called from inside a catch block: records the exception being handled
// against file (the path the entry worked on, may be null) and returns the
// value the entry gives back for it.
int RecordCaught(const char* file) noexcept;

void ReadLastFailure(zevxmlul_error& error) noexcept;
const char* LastFailureMessage() noexcept;
void ClearLastFailure() noexcept;
const char* KindName(int kind) noexcept;

// Runs one entry: clears this thread's failure record, then runs body and
// turns whatever it throws into a failure value, recorded against file.
template <class Body>
int Guarded(const char* file, Body&& body) noexcept {
    BeginCall();
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return RecordCaught(file);
    }
}

// Thrown inside an entry when a pointer it cannot do without is null.
struct NullArgument {
    const char* what;
};

}  // namespace zevxmlul::capi
