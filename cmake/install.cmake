# Installation of the library, its headers and the tool.
#
# Three install components, the split Debian uses for libraries (the
# packages of debian/ take their files from them):
#   runtime  libzevxmlul1       the shared library with its soname link
#   dev      libzevxmlul-dev    headers, CMake package, pkg-config file, the
#                               unversioned .so link, documentation
#   tool     zevxmlul-tools     the zevxmlul tool, its manual page and its
#                               bash completion (cli/CMakeLists.txt)
# libxml2 is a private dependency of the shared library: no public header
# includes it, so neither the CMake package nor the pkg-config file asks a
# host for it. Only the shared library is installed; the static one stays
# internal to the tests.
include(CMakePackageConfigHelpers)

set(ZEVXMLUL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zevxmlul)

# Library and public headers.
install(TARGETS zevxmlul
    EXPORT zevxmlul-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT runtime
        NAMELINK_COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zevxmlul
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT dev
    FILES_MATCHING PATTERN "*.h")
install(FILES ${ZEVXMLUL_GENERATED_INCLUDE_DIR}/zevxmlul/version.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zevxmlul
    COMPONENT dev)

# CMake package: find_package(zevxmlul CONFIG) gives zevxmlul::zevxmlul.
install(EXPORT zevxmlul-targets
    NAMESPACE zevxmlul::
    DESTINATION ${ZEVXMLUL_CMAKE_DIR}
    COMPONENT dev)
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
    DESTINATION ${ZEVXMLUL_CMAKE_DIR}
    COMPONENT dev)

# pkg-config file. The prefix is filled in at install time, so that the file
# names the prefix actually installed to (cmake --install --prefix, DESTDIR).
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
                             [[${PROJECT_BINARY_DIR}/zevxmlul.pc]] @ONLY)"
    COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/zevxmlul.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT dev)

# The documentation a host's developer reads. Debian's packages take their
# copyright file and changelogs from debian/ instead.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT dev)
