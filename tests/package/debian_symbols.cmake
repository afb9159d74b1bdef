# The C symbols debian/libzevxmlul1.symbols lists are exactly the exports
# the public headers declare (the export list of the build folder), so that
# a new export, or one gone, is named here before dpkg-gensymbols refuses
# the package.
# Usage: cmake -DSYMBOLS=FILE -DEXPORTS_DIR=DIR -P debian_symbols.cmake
file(STRINGS ${SYMBOLS} lines REGEX "^ ((DIR|PM|SB|SJP)_|zevxmlul_)[A-Za-z0-9_]*@")
set(listed "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "[A-Za-z0-9_]+" name "${line}")
    list(APPEND listed ${name})
endforeach()
file(STRINGS ${EXPORTS_DIR}/family_exports.txt declared)
file(STRINGS ${EXPORTS_DIR}/c_functions.txt c_functions)
list(APPEND declared ${c_functions})

set(missing ${declared})
list(REMOVE_ITEM missing ${listed})
set(extra ${listed})
list(REMOVE_ITEM extra ${declared})
if(missing OR extra)
    list(JOIN missing " " missing)
    list(JOIN extra " " extra)
    message(FATAL_ERROR "${SYMBOLS} differs from the headers' exports; "
                        "lacks: ${missing}; lists, but no header declares: ${extra}")
endif()
list(LENGTH declared count)
message(STATUS "${SYMBOLS} lists the ${count} C functions the headers declare")
