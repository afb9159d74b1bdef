# The XML Schemas of the formats are installed, as they stand in schemas/,
# under share/zevxmlul/schemas/ of the prefix.
foreach(schema directory printlist profiles)
    set(installed ${PREFIX}/${DATADIR}/zevxmlul/schemas/${schema}.xsd)
    if(NOT EXISTS ${installed})
        message(FATAL_ERROR "${installed} was not installed")
    endif()
    file(READ ${installed} installed_text)
    file(READ ${SOURCE_DIR}/schemas/${schema}.xsd source_text)
    if(NOT installed_text STREQUAL source_text)
        message(FATAL_ERROR "${installed} differs from schemas/${schema}.xsd")
    endif()
endforeach()
