# A build configured without a build type is a release build: unoptimised,
# the DSP runs several times slower. The scripts find the artefacts of any
# build type through the paths CMake writes (cmake/ArtefactPaths.cmake).
# A build type given on the command line (Debug, RelWithDebInfo) is kept.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type (Release unless given)" FORCE)
endif()
