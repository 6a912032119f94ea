# Use ccache when it is installed, so rebuilding JUCE in a second build
# folder, a second checkout or a second CI run is quick. Paths below the
# checkout's parent are hashed relative to the build folder, so checkouts
# side by side share their cache entries. The settings travel in a small
# launcher script because JUCE's helper-tool build takes a single program.
find_program(LARCHMERE_CCACHE ccache)
if(LARCHMERE_CCACHE)
    get_filename_component(larchmere_ccache_base "${CMAKE_SOURCE_DIR}/.." ABSOLUTE)
    set(larchmere_launcher "${CMAKE_BINARY_DIR}/ccache-launcher")
    file(CONFIGURE OUTPUT "${larchmere_launcher}" CONTENT [[#!/bin/sh
export CCACHE_BASEDIR="@larchmere_ccache_base@"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros
exec "@LARCHMERE_CCACHE@" "$@"
]] @ONLY)
    file(CHMOD "${larchmere_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${larchmere_launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${larchmere_launcher}")
endif()
