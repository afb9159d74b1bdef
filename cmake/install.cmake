# Installation and packaging of the library, its headers and the tool.
#
# Three install components, one Debian package each (the split Debian uses
# for libraries):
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
set(ZEVXMLUL_RUNTIME_PACKAGE libzevxmlul${PROJECT_VERSION_MAJOR})
set(ZEVXMLUL_DEV_PACKAGE libzevxmlul-dev)
set(ZEVXMLUL_TOOL_PACKAGE zevxmlul-tools)
set(ZEVXMLUL_DEBIAN_REVISION 1)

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
                             [[${PROJECT_BINARY_DIR}/zevxmlul.pc]] @ONLY)"
    COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/zevxmlul.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT dev)

# Each package carries, in share/doc/<package>, the licence as its
# `copyright` file and a gzipped Debian changelog of this version.
string(TIMESTAMP ZEVXMLUL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_program(ZEVXMLUL_GZIP gzip)
function(zevxmlul_install_package_docs component package)
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${package})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${docdir} RENAME copyright COMPONENT ${component})
    if(NOT ZEVXMLUL_GZIP)
        return()
    endif()
    set(ZEVXMLUL_CHANGELOG_PACKAGE ${package})
    set(changelog ${PROJECT_BINARY_DIR}/debian/${package}/changelog.Debian)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in ${changelog} @ONLY)
    # Written when configuring, so that installing a component needs no build
    # of anything but its binaries. -n leaves name and time out of the gzip
    # header: the same changelog gives the same bytes.
    execute_process(COMMAND ${ZEVXMLUL_GZIP} -9nc ${changelog}
        OUTPUT_FILE ${changelog}.gz
        RESULT_VARIABLE gzip_failed)
    if(gzip_failed)
        message(FATAL_ERROR "gzip could not compress ${changelog}")
    endif()
    install(FILES ${changelog}.gz DESTINATION ${docdir} COMPONENT ${component})
endfunction()

zevxmlul_install_package_docs(runtime ${ZEVXMLUL_RUNTIME_PACKAGE})
zevxmlul_install_package_docs(dev ${ZEVXMLUL_DEV_PACKAGE})
if(ZEVXMLUL_BUILD_TOOL)
    zevxmlul_install_package_docs(tool ${ZEVXMLUL_TOOL_PACKAGE})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZEVXMLUL_DEV_PACKAGE}
    COMPONENT dev)
# The list of changes goes where Debian looks for an upstream changelog.
if(ZEVXMLUL_GZIP AND EXISTS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    execute_process(COMMAND ${ZEVXMLUL_GZIP} -9nc ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.gz
        RESULT_VARIABLE gzip_failed)
    if(gzip_failed)
        message(FATAL_ERROR "gzip could not compress CHANGELOG.md")
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZEVXMLUL_DEV_PACKAGE}
        COMPONENT dev)
endif()

# Debian packages, one per component (cpack -G DEB). The first line of each
# description is the package's synopsis.
set(CPACK_PACKAGE_NAME zevxmlul)
set(CPACK_PACKAGE_VENDOR "zevxmlul developers")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(ZEVXMLUL_BUILD_TOOL)
    list(APPEND CPACK_COMPONENTS_ALL tool)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZEVXMLUL_DEBIAN_REVISION})
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zevxmlul developers <zevxmlul@example.org>")
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
# Dependencies on libxml2, libstdc++ and libc are read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(ZEVXMLUL_EXACT_RUNTIME "${ZEVXMLUL_RUNTIME_PACKAGE} (= ${PROJECT_VERSION}-${ZEVXMLUL_DEBIAN_REVISION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ZEVXMLUL_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# Only the runtime package holds a shared library, so only it gets a shlibs
# file; the ldconfig trigger refreshes the linker cache after it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "library keeping device directories and print lists as XML files
The shared library with 39 C functions that keep device directories, print
lists, file record lists and destination profiles as small XML files, and
the XML cursor class they are built on.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${ZEVXMLUL_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${ZEVXMLUL_EXACT_RUNTIME}")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "library keeping device directories and print lists - development files
The C++ headers of libzevxmlul, its CMake package (find_package(zevxmlul))
and pkg-config file, and the link to the shared library that building a
program against it needs. libxml2's headers are not needed.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${ZEVXMLUL_TOOL_PACKAGE})
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# dpkg-shlibdeps finds libzevxmlul.so.1 in the build folder, but cannot read
# the dependency on it from the library package built beside this one.
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${ZEVXMLUL_EXACT_RUNTIME}")
get_target_property(ZEVXMLUL_LIBRARY_DIR zevxmlul LIBRARY_OUTPUT_DIRECTORY)
if(NOT ZEVXMLUL_LIBRARY_DIR)
    set(ZEVXMLUL_LIBRARY_DIR ${PROJECT_BINARY_DIR})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ZEVXMLUL_LIBRARY_DIR})
set(CPACK_COMPONENT_TOOL_DESCRIPTION
    "command-line tool for device directories and print lists in XML
The zevxmlul tool calls every export of libzevxmlul from the command line,
prints an XML file as a tree and walks destination profiles.")
include(CPack)
