# Installs the library's runtime and development files from BUILD_DIR into a
# fresh PREFIX, as a host's system would hold them.
file(REMOVE_RECURSE ${PREFIX})
foreach(component runtime dev)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component ${component}
        OUTPUT_QUIET RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "installing the ${component} files into ${PREFIX} failed: ${result}")
    endif()
endforeach()
