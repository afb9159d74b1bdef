# Builds the host program with examples/consumer/Makefile, which takes its
# compiler and linker flags from pkg-config, against the prefix in
# PKG_CONFIG_DIR, and runs it with the library from LIB_DIR.
file(MAKE_DIRECTORY ${OUT})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PKG_CONFIG_DIR}
        ${MAKE} -s -B -C ${SOURCE_DIR} OUT=${OUT} CXX=${CXX} "CXXFLAGS=${CXXFLAGS} ${LDFLAGS}"
    RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "the host program did not build through pkg-config: ${built}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIB_DIR} ${OUT}/consumer RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
    message(FATAL_ERROR "the host program built through pkg-config failed: ${ran}")
endif()
