# Cross-build for i686 Windows with Debian's mingw-w64 compilers, the
# posix-thread variant (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZEVXMLUL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEVXMLUL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEVXMLUL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEVXMLUL_MINGW_TRIPLE}-windres)

# Floating point in SSE2 registers, so that a double is a double as on every
# other target: x87's wider intermediates round differently (33 / 2.2 then
# truncates to 15, not 14, and the record sort would take other gaps).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Libraries and headers come from the MinGW sysroot and from the prefixes
# given in CMAKE_PREFIX_PATH (the cross-built libxml2 and GoogleTest), never
# from the build machine; its programs (bash, wine) still can be found.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEVXMLUL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The prefix of the cross-built libraries (scripts/build-windows.sh passes
# it); it is searched like a second sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEVXMLUL_WINDOWS_DEPS)
if(ZEVXMLUL_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${ZEVXMLUL_WINDOWS_DEPS})
endif()
