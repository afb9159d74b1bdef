#pragma once

// The file check reads a file through the loader every call uses, but as a
// flat, read-only table of its elements rather than through a cursor. The
// DOM layer builds that table; this header hands it to the check, so that
// the check, like every family, stands on the cursor layer.

#include "dom/check_view.h"

namespace zevxmlul::cursor {

using dom::CheckView;
using dom::IsCreatableName;
using dom::LoadFailure;
using dom::SchemaFinding;
using dom::ViewElement;

}  // namespace zevxmlul::cursor
