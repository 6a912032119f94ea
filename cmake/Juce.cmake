# JUCE (version in versions.env), added from source so its helper tool
# (juceaide) is built here. scripts/setup.sh unpacks Debian's patched source
# package into the cache; -DLARCHMERE_JUCE_DIR=<path> points at any other
# tree of that version.
set(LARCHMERE_JUCE_DIR "$ENV{HOME}/.cache/larchmere/juce-${LARCHMERE_JUCE_VERSION}/src"
    CACHE PATH "Folder holding the JUCE ${LARCHMERE_JUCE_VERSION} sources")

if(NOT EXISTS "${LARCHMERE_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found in ${LARCHMERE_JUCE_DIR}: run scripts/setup.sh "
                        "or pass -DLARCHMERE_JUCE_DIR=<JUCE ${LARCHMERE_JUCE_VERSION} folder>")
endif()

file(STRINGS "${LARCHMERE_JUCE_DIR}/CMakeLists.txt" juce_project_line REGEX "^project\\(JUCE VERSION")
if(NOT juce_project_line MATCHES "VERSION ${LARCHMERE_JUCE_VERSION}[ )]")
    message(FATAL_ERROR "${LARCHMERE_JUCE_DIR} is not JUCE ${LARCHMERE_JUCE_VERSION}: ${juce_project_line}")
endif()

add_subdirectory("${LARCHMERE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)

# Debian's JUCE source package uses the system's codec and image libraries
# instead of the copies bundled upstream, so they are linked here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LARCHMERE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
