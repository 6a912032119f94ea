# Reads versions.env at the repository root, the one place for the product's
# version and the versions of JUCE and of the VST3 SDK (the validator's), into
# LARCHMERE_VERSION, LARCHMERE_JUCE_VERSION and LARCHMERE_VST3SDK_VERSION.
set(larchmere_versions_file "${CMAKE_CURRENT_LIST_DIR}/../versions.env")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${larchmere_versions_file}")

function(larchmere_read_version key out_var)
    file(STRINGS "${larchmere_versions_file}" line REGEX "^${key}=")
    string(REGEX REPLACE "^${key}=([0-9.]+)$" "\\1" value "${line}")
    if(NOT value MATCHES "^[0-9]+(\\.[0-9]+)+$")
        message(FATAL_ERROR "versions.env: no valid ${key} (found '${line}')")
    endif()
    set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

larchmere_read_version(LARCHMERE_VERSION LARCHMERE_VERSION)
larchmere_read_version(JUCE_VERSION LARCHMERE_JUCE_VERSION)
larchmere_read_version(VST3SDK_VERSION LARCHMERE_VST3SDK_VERSION)
