#pragma once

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

// Thrown inside an entry when a pointer it cannot do without is null.
struct NullArgument {
    const char* what;
};

}  // namespace zevxmlul::capi
