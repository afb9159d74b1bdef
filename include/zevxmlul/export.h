#pragma once

// Symbols marked ZEVXMLUL_API are the library's interface; everything else is
// built with hidden visibility and stays inside libzevxmlul.so.
#if defined(__GNUC__) || defined(__clang__)
#define ZEVXMLUL_API __attribute__((visibility("default")))
#else
#define ZEVXMLUL_API
#endif
