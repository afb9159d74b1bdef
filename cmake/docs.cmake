# The docs target: HTML reference of the public headers and the guide, made
# by Doxygen into <build>/docs/html. Any warning (an undocumented public
# member, a parameter without its doc) fails the target.
find_package(Doxygen REQUIRED)

set(ZEVXMLUL_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${ZEVXMLUL_DOCS_OUTPUT}/Doxyfile @ONLY)
file(GLOB ZEVXMLUL_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/zevxmlul/*.h)

add_custom_command(OUTPUT ${ZEVXMLUL_DOCS_OUTPUT}/html/index.html
    COMMAND Doxygen::doxygen ${ZEVXMLUL_DOCS_OUTPUT}/Doxyfile
    DEPENDS ${ZEVXMLUL_DOCS_OUTPUT}/Doxyfile ${ZEVXMLUL_PUBLIC_HEADERS}
            ${ZEVXMLUL_GENERATED_INCLUDE_DIR}/zevxmlul/version.h ${PROJECT_SOURCE_DIR}/docs/guide.md
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Doxygen: reference documentation in ${ZEVXMLUL_DOCS_OUTPUT}/html"
    VERBATIM)
add_custom_target(docs DEPENDS ${ZEVXMLUL_DOCS_OUTPUT}/html/index.html)
