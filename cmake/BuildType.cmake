# A build configured without a build type is a release build: unoptimised,
# the DSP runs several times slower, and the scripts (install, package, the
# validator) look for the plug-in in LarchmereTapeDelay_artefacts/Release.
# A build type given on the command line (Debug, RelWithDebInfo) is kept.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type (Release unless given)" FORCE)
endif()
