// The main of every test binary. ZEVXMLUL_TEST_DOCUMENT_CACHE_LIMIT, when
// set, is the document cache's limit in bytes for the whole run, so that the
// suite runs once with the cache and once without it (0).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "zevxmlul/document_cache.h"

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("ZEVXMLUL_TEST_DOCUMENT_CACHE_LIMIT");
        limit != nullptr && *limit != '\0') {
        try {
            zevxmlul::SetDocumentCacheLimit(std::stoull(limit));
        } catch (const std::exception&) {
            std::cerr << "ZEVXMLUL_TEST_DOCUMENT_CACHE_LIMIT is not a number of bytes: " << limit
                      << "\n";
            return 2;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
