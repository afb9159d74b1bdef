# Windows (MinGW cross-build) specifics. Included before any target is made.

# Programs and DLLs in one folder, so that every program finds zevxmlul.dll
# and the runtime DLLs beside it.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# The GCC runtime. 64-bit: libgcc, libstdc++ and winpthread are linked into
# each program and DLL, so zevxmlul.dll needs only system DLLs. 32-bit: the
# DWARF unwinder of i686 MinGW keeps the frame tables of its own module only,
# so a _com_error thrown inside zevxmlul.dll could not reach a caller's catch
# if each module had a static libgcc; there libgcc (and winpthread, which it
# needs) stay shared DLLs that ship beside zevxmlul.dll, libstdc++ is static.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-static)
    set(ZEVXMLUL_RUNTIME_DLLS "")
else()
    add_link_options(-static-libstdc++ -shared-libgcc)
    set(ZEVXMLUL_RUNTIME_DLLS libgcc_s_dw2-1.dll libwinpthread-1.dll)
endif()
foreach(dll IN LISTS ZEVXMLUL_RUNTIME_DLLS)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
        find_file(dll_path ${dll} PATHS /usr/${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32/lib NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
    endif()
    if(NOT dll_path)
        message(FATAL_ERROR "The MinGW runtime DLL ${dll} was not found")
    endif()
    file(COPY ${dll_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    list(APPEND ZEVXMLUL_RUNTIME_DLL_PATHS ${dll_path})
    unset(dll_path CACHE)
    unset(dll_path)
endforeach()

# The Windows API in its UTF-16 form; nothing of windows.h that clashes with
# the standard library.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# A static libxml2 (the one scripts/build-windows.sh builds) must be told so
# to its headers, or they declare its functions as imported from a DLL.
if(LIBXML2_LIBRARY MATCHES "\\.a$" AND NOT LIBXML2_LIBRARY MATCHES "\\.dll\\.a$")
    list(APPEND LIBXML2_DEFINITIONS -DLIBXML_STATIC)
    set_property(TARGET LibXml2::LibXml2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBXML_STATIC)
endif()
