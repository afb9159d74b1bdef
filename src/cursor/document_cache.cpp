/*
 * Forwards the public document cache limit, in bytes, to the dom layer.
 */
#include "zevxmlul/document_cache.h"

#include "cursor/dom.h"

namespace zevxmlul {

void SetDocumentCacheLimit(std::size_t bytes) noexcept { dom::SetCacheLimit(bytes); }

std::size_t DocumentCacheLimit() noexcept { return dom::CacheLimit(); }

}  // namespace zevxmlul
