# Installation and packaging of the library, its headers and the tool.
include(CMakePackageConfigHelpers)

set(ZEVXMLUL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zevxmlul)

# Library and public headers.
install(TARGETS zevxmlul
    EXPORT zevxmlul-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zevxmlul
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")

# CMake package: find_package(zevxmlul CONFIG) gives zevxmlul::zevxmlul.
install(EXPORT zevxmlul-targets
    NAMESPACE zevxmlul::
    DESTINATION ${ZEVXMLUL_CMAKE_DIR})
configure_package_config_file(
    ${PROJECT_SOURCE_DIR}/cmake/zevxmlul-config.cmake.in
    ${PROJECT_BINARY_DIR}/zevxmlul-config.cmake
    INSTALL_DESTINATION ${ZEVXMLUL_CMAKE_DIR})
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/zevxmlul-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/zevxmlul-config.cmake
    ${PROJECT_BINARY_DIR}/zevxmlul-config-version.cmake
    DESTINATION ${ZEVXMLUL_CMAKE_DIR})

# pkg-config file. The prefix is filled in at install time, so that the file
# names the prefix actually installed to (cmake --install --prefix, CPack).
foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(ZEVXMLUL_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(ZEVXMLUL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
set(ZEVXMLUL_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zevxmlul.pc.in ${PROJECT_BINARY_DIR}/zevxmlul.pc.in @ONLY)
install(CODE "configure_file([[${PROJECT_BINARY_DIR}/zevxmlul.pc.in]]
                             [[${PROJECT_BINARY_DIR}/zevxmlul.pc]] @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/zevxmlul.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Debian package of everything installed above plus the tool (cpack -G DEB).
set(CPACK_PACKAGE_NAME zevxmlul)
set(CPACK_PACKAGE_VENDOR "zevxmlul developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Shared library with 39 C functions that keep device directories, print lists, \
file record lists and destination profiles as small XML files, its C++ headers, \
CMake and pkg-config files, and the zevxmlul command-line tool.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zevxmlul developers <zevxmlul@example.org>")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Dependencies (libxml2, libstdc++, libc) are read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
