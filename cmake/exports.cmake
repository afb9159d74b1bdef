# The export list, read from the public headers at configure time: every
# function a header of include/zevxmlul/ declares with ZEVXMLUL_API whose
# name starts with a family's prefix (DIR_, PM_, SB_, SJP_), and every
# function of the C interface (zevxmlul_*, in zevxmlul_c.h and the other *_c.h).
# Whatever needs the list reads what this writes into the build folder
# (ZEVXMLUL_EXPORTS_DIR), one name a line, sorted:
#   family_exports.txt   the exports of the four families
#   c_functions.txt      the functions of the C interface
#   exported_names.h     both as arrays of strings, for C and C++ tests
# Configuring runs again when a public header changes or one is added.

set(ZEVXMLUL_EXPORTS_DIR ${PROJECT_BINARY_DIR}/exports)

# The names of the functions declared with ZEVXMLUL_API in the headers
# given. A declaration may go on over several lines: each is read from
# ZEVXMLUL_API to its opening parenthesis, and the name is what stands
# right before that.
function(zevxmlul_declared_functions out_var)
    set(names "")
    foreach(header IN LISTS ARGN)
        file(READ ${header} text)
        string(REGEX MATCHALL "ZEVXMLUL_API[^;{(]*\\(" declarations "${text}")
        foreach(declaration IN LISTS declarations)
            if(declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*\\($")
                list(APPEND names ${CMAKE_MATCH_1})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(SORT names)
    set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# Writes content to file only when it differs, so that what depends on the
# file is not rebuilt for nothing.
function(zevxmlul_write_if_changed file content)
    if(EXISTS ${file})
        file(READ ${file} old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE ${file} "${content}")
endfunction()

function(zevxmlul_c_array name)
    set(text "static const char* const ${name}[] = {\n")
    foreach(item IN LISTS ARGN)
        string(APPEND text "    \"${item}\",\n")
    endforeach()
    string(APPEND text "};\n")
    set(array_text "${text}" PARENT_SCOPE)
endfunction()

file(GLOB zevxmlul_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/zevxmlul/*.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${zevxmlul_public_headers})

zevxmlul_declared_functions(ZEVXMLUL_FAMILY_EXPORTS ${zevxmlul_public_headers})
list(FILTER ZEVXMLUL_FAMILY_EXPORTS INCLUDE REGEX "^(DIR|PM|SB|SJP)_")
set(zevxmlul_c_headers ${zevxmlul_public_headers})
list(FILTER zevxmlul_c_headers INCLUDE REGEX "_c\\.h$")
zevxmlul_declared_functions(ZEVXMLUL_C_FUNCTIONS ${zevxmlul_c_headers})
list(FILTER ZEVXMLUL_C_FUNCTIONS INCLUDE REGEX "^zevxmlul_")
if(NOT ZEVXMLUL_FAMILY_EXPORTS OR NOT ZEVXMLUL_C_FUNCTIONS)
    message(FATAL_ERROR "No exports found in the public headers: cmake/exports.cmake no longer "
                        "reads their declarations")
endif()

list(JOIN ZEVXMLUL_FAMILY_EXPORTS "\n" lines)
zevxmlul_write_if_changed(${ZEVXMLUL_EXPORTS_DIR}/family_exports.txt "${lines}\n")
list(JOIN ZEVXMLUL_C_FUNCTIONS "\n" lines)
zevxmlul_write_if_changed(${ZEVXMLUL_EXPORTS_DIR}/c_functions.txt "${lines}\n")
set(header "/* The exports the public headers declare, written by cmake/exports.cmake. */\n")
zevxmlul_c_array(zevxmlul_family_exports ${ZEVXMLUL_FAMILY_EXPORTS})
string(APPEND header "\n/* The exports of the four families (DIR_, PM_, SB_, SJP_). */\n${array_text}")
zevxmlul_c_array(zevxmlul_c_functions ${ZEVXMLUL_C_FUNCTIONS})
string(APPEND header "\n/* The functions of the C interface. */\n${array_text}")
zevxmlul_write_if_changed(${ZEVXMLUL_EXPORTS_DIR}/exported_names.h "${header}")
list(LENGTH ZEVXMLUL_FAMILY_EXPORTS zevxmlul_family_export_count)
message(STATUS "zevxmlul: ${zevxmlul_family_export_count} family exports declared")
