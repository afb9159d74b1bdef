/*
 * Passes the document cache's byte limit, its default and its counts straight through to the DOM
 * layer, holding no state here.
 */
#include "zevxmlul/document_cache.h"

#include "dom/dom.h"

namespace zevxmlul {

std::size_t DefaultDocumentCacheLimit() noexcept { return dom::DefaultCacheLimit(); }

void SetDocumentCacheLimit(std::size_t bytes) noexcept { dom::SetCacheLimit(bytes); }

std::size_t DocumentCacheLimit() noexcept { return dom::CacheLimit(); }

DocumentCacheCounts CurrentDocumentCacheCounts() noexcept { return dom::CacheCounts(); }

}  // namespace zevxmlul
