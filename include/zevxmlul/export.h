#pragma once

// Symbols marked ZEVXMLUL_API are the library's interface; everything else
// stays inside the library. On Linux it is built with hidden visibility and
// the marked symbols are made visible. On Windows the marked symbols are
// exported from zevxmlul.dll (ZEVXMLUL_BUILDING, set by the library's own
// build) and imported by its callers; code linked with the library's static
// form defines ZEVXMLUL_STATIC and gets plain declarations.
#if defined(_WIN32)
#if defined(ZEVXMLUL_STATIC)
#define ZEVXMLUL_API
#elif defined(ZEVXMLUL_BUILDING)
#define ZEVXMLUL_API __declspec(dllexport)
#else
#define ZEVXMLUL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define ZEVXMLUL_API __attribute__((visibility("default")))
#else
#define ZEVXMLUL_API
#endif

// The calling convention of every exported function and of every callback
// a caller hands in: cdecl, whatever the caller's compiler takes by default
// (a host built with stdcall as its default, /Gz or -mrtd, links and calls
// correctly). Only 32-bit Windows has more than one; elsewhere it is empty.
#if defined(_WIN32)
#define ZEVXMLUL_CALL __cdecl
#else
#define ZEVXMLUL_CALL
#endif
