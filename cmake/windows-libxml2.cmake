# Read into libxml2's own CMake build by scripts/build-windows.sh. A static
# libxml2 must be compiled with LIBXML_STATIC too (its CMake only hands that
# to its callers), or its functions are marked dllexport and every DLL that
# links it exports them.
add_compile_definitions(LIBXML_STATIC)
