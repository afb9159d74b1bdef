#pragma once

#include "zevxmlul/types.h"

namespace zevxmlul::dom {

// Test seam: makes every following document creation fail with hr, as a
// missing or broken DOM would; S_OK restores normal creation.
void FailDocumentCreation(HRESULT hr);

}  // namespace zevxmlul::dom
