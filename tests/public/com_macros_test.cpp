// A host that defines the COM names as macros before including the library's
// headers, as Windows-minded code does, still compiles, and keeps its own
// meaning of them afterwards.

#include <cstdint>
#include <type_traits>

#define HRESULT long
#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | 0x80070000)))
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

#include "zevxmlul/zevxmlul.h"

#include <gtest/gtest.h>

namespace {

TEST(ComMacros, HostMacrosSurviveAndTheLibraryKeepsItsOwnTypes) {
    // The host's meanings are back after the headers.
    static_assert(std::is_same_v<HRESULT, long>);
    EXPECT_EQ(S_OK, 0L);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, 32L);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), static_cast<long>(0x80070005L));

    // The library's declarations were not bent by them.
    static_assert(std::is_same_v<decltype(zevxmlul::ErrorRecord::hr), std::int32_t>);
    static_assert(
        std::is_same_v<decltype(std::declval<zevxmlul::_com_error>().Error()), std::int32_t>);

    // And calls still work.
    zevxmlul::CString version = "untouched";
    EXPECT_EQ(zevxmlul::DIR_getVersion("/nonexistent/zevxmlul/none.xml", version),
              zevxmlul::DIR_RESULT_SUCCESS);
    EXPECT_EQ(version, "");
}

}  // namespace
