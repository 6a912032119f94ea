# JUCE (version in versions.env), added from source so its helper tool
# (juceaide) is built here. scripts/setup.sh unpacks Debian's patched source
# package into the cache folder (scripts/cache-folder.sh: $LARCHMERE_CACHE,
# else ~/.cache/larchmere) and applies ours; -DLARCHMERE_JUCE_DIR=<path>
# points at any other tree of that version (which needs ours too).
set(LARCHMERE_JUCE_DIR "" CACHE PATH
    "Folder holding the JUCE ${LARCHMERE_JUCE_VERSION} sources; empty for the one scripts/setup.sh fetched")
if(LARCHMERE_JUCE_DIR)
    set(LARCHMERE_JUCE_SOURCE_DIR "${LARCHMERE_JUCE_DIR}")
else()
    # Asked afresh at every configure, so the build follows $LARCHMERE_CACHE
    # the way the scripts do.
    execute_process(COMMAND sh "${CMAKE_SOURCE_DIR}/scripts/cache-folder.sh"
        OUTPUT_VARIABLE larchmere_cache_dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(LARCHMERE_JUCE_SOURCE_DIR "${larchmere_cache_dir}/juce-${LARCHMERE_JUCE_VERSION}/src")
endif()

if(NOT EXISTS "${LARCHMERE_JUCE_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found in ${LARCHMERE_JUCE_SOURCE_DIR}: run scripts/setup.sh "
                        "or pass -DLARCHMERE_JUCE_DIR=<JUCE ${LARCHMERE_JUCE_VERSION} folder>")
endif()

file(STRINGS "${LARCHMERE_JUCE_SOURCE_DIR}/CMakeLists.txt" juce_project_line REGEX "^project\\(JUCE VERSION")
if(NOT juce_project_line MATCHES "VERSION ${LARCHMERE_JUCE_VERSION}[ )]")
    message(FATAL_ERROR "${LARCHMERE_JUCE_SOURCE_DIR} is not JUCE ${LARCHMERE_JUCE_VERSION}: ${juce_project_line}")
endif()

# Our patches to JUCE (patches/juce/series) must be in that tree. The
# cache's tree (scripts/setup.sh) has the checksums of the series applied to
# it beside it (patch-series); when they match, that is the answer. Any other
# tree (-DLARCHMERE_JUCE_DIR, or a cache whose stamp is old) is checked on its
# contents: every patch of the series must reverse cleanly, which it does
# only where it has been applied. Changing a patch configures again.
set(juce_patches "${CMAKE_SOURCE_DIR}/patches/juce")
file(STRINGS "${juce_patches}/series" juce_series REGEX "^[^#]")
set(juce_series_sums "")
set(juce_series_files "")
foreach(patch IN LISTS juce_series)
    string(STRIP "${patch}" patch)
    file(SHA256 "${juce_patches}/${patch}" sum)
    string(APPEND juce_series_sums "${sum}  ${patch}\n")
    list(APPEND juce_series_files "${patch}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_patches}/${patch}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_patches}/series")
get_filename_component(juce_stamp "${LARCHMERE_JUCE_SOURCE_DIR}/../patch-series" ABSOLUTE)
set(juce_applied_sums "")
if(EXISTS "${juce_stamp}")
    file(READ "${juce_stamp}" juce_applied_sums)
endif()
if(NOT juce_applied_sums STREQUAL juce_series_sums)
    find_program(LARCHMERE_PATCH patch REQUIRED)
    foreach(patch IN LISTS juce_series_files)
        execute_process(COMMAND "${LARCHMERE_PATCH}" -d "${LARCHMERE_JUCE_SOURCE_DIR}" -p1 -R --dry-run -s -f
                                -i "${juce_patches}/${patch}"
                        RESULT_VARIABLE reversed OUTPUT_QUIET ERROR_QUIET)
        if(NOT reversed EQUAL 0)
            if(LARCHMERE_JUCE_DIR)
                set(mend "apply every patch of patches/juce/series to it in order (patch -d <tree> -p1 -i <patch>)")
            else()
                set(mend "run scripts/setup.sh")
            endif()
            message(FATAL_ERROR "${LARCHMERE_JUCE_SOURCE_DIR} does not hold our JUCE patch ${patch} "
                                "(patches/juce/series): ${mend}")
        endif()
    endforeach()
endif()

add_subdirectory("${LARCHMERE_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)

# Debian's JUCE source package uses the system's codec and image libraries
# instead of the copies bundled upstream, so they are linked here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LARCHMERE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
