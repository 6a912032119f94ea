# What the instrumented builds share (cmake/Fuzzers.cmake, ThreadSanitizer.cmake,
# RealtimeSanitizer.cmake): one such build at a time, the compiler each
# needs, and the flags put on our sources, the tests and the JUCE modules
# each instruments. The other JUCE modules are compiled as in any build of
# that compiler.

# Stops unless at most one of the instrumented builds is switched on.
function(larchmere_require_one_sanitizer)
    set(on "")
    foreach(option IN ITEMS LARCHMERE_FUZZ LARCHMERE_TSAN LARCHMERE_RTSAN)
        if(${option})
            list(APPEND on ${option})
        endif()
    endforeach()
    list(LENGTH on count)
    if(count GREATER 1)
        message(FATAL_ERROR "${on}: each instrumented build stands alone (a build folder of its own each)")
    endif()
endfunction()

# Stops unless the compiler is Clang, at least `minimum` when given.
function(larchmere_require_clang option hint)
    cmake_parse_arguments(arg "" "MINIMUM" "" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang"
       OR (arg_MINIMUM AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS arg_MINIMUM))
        set(version "")
        if(arg_MINIMUM)
            set(version " ${arg_MINIMUM}")
        endif()
        message(FATAL_ERROR "${option} needs Clang${version} (${hint})")
    endif()
endfunction()

# Appends FLAGS to the compile options of every source of ours (source/,
# tests/, and RENDER_TOOL: the renderer's sources, whose library lives in a
# folder of its own) and of the named JUCE modules (juce_core also brings its
# compilation-time unit).
function(larchmere_instrument_sources)
    cmake_parse_arguments(arg "RENDER_TOOL" "" "FLAGS;JUCE_MODULES" ${ARGN})
    file(GLOB_RECURSE own_sources "${CMAKE_SOURCE_DIR}/source/*.cpp" "${CMAKE_SOURCE_DIR}/tests/*.cpp")
    set(juce_sources "")
    foreach(module IN LISTS arg_JUCE_MODULES)
        list(APPEND juce_sources "${LARCHMERE_JUCE_SOURCE_DIR}/modules/${module}/${module}.cpp")
        if(module STREQUAL "juce_core")
            list(APPEND juce_sources "${LARCHMERE_JUCE_SOURCE_DIR}/modules/juce_core/juce_core_CompilationTime.cpp")
        endif()
    endforeach()
    set_property(SOURCE ${own_sources} ${juce_sources} APPEND PROPERTY COMPILE_OPTIONS ${arg_FLAGS})
    if(arg_RENDER_TOOL)
        file(GLOB render_sources "${CMAKE_SOURCE_DIR}/tools/shipped/larchmere-render/*.cpp")
        set_property(SOURCE ${render_sources} TARGET_DIRECTORY larchmere_render_core
            APPEND PROPERTY COMPILE_OPTIONS ${arg_FLAGS})
    endif()
endfunction()

# -DLARCHMERE_PLAIN_OBJECTS_FROM=<build folder>: an ordinary build of this
# source tree and build type, already built (scripts/test.sh builds the
# release build first). The JUCE units that an instrumented build leaves
# uninstrumented compile there with the same definitions, include folders
# and optimisation, so they are linked from that folder instead of compiled
# again: the largest units, about half of each instrumented build's work.
# The objects may come from another compiler (the release build is g++, the
# AddressSanitizer and real-time sanitizer builds Clang): g++ and Clang share
# the C++ ABI and libstdc++ here, and the plain units carry no
# instrumentation either way. A unit whose object is
# not there, or a folder of another build type, source tree or JUCE tree,
# is compiled here as usual.
set(LARCHMERE_PLAIN_OBJECTS_FROM "" CACHE PATH
    "A built ordinary build folder whose uninstrumented JUCE objects this build links instead of compiling them again")

# Called once every target exists, with the JUCE modules this build instruments.
function(larchmere_take_plain_juce_objects)
    cmake_parse_arguments(arg "" "" "INSTRUMENTED" ${ARGN})
    set(from "${LARCHMERE_PLAIN_OBJECTS_FROM}")
    if(from STREQUAL "" OR NOT TARGET LarchmereTapeDelay)
        return()
    endif()
    if(NOT EXISTS "${from}/CMakeCache.txt")
        message(STATUS "Plain JUCE objects: ${from} is no build folder; compiling them here")
        return()
    endif()
    load_cache("${from}" READ_WITH_PREFIX from_ CMAKE_HOME_DIRECTORY CMAKE_BUILD_TYPE LARCHMERE_JUCE_DIR)
    foreach(setting IN ITEMS CMAKE_BUILD_TYPE LARCHMERE_JUCE_DIR)
        if(NOT "${from_${setting}}" STREQUAL "${${setting}}")
            message(STATUS "Plain JUCE objects: ${from} differs in ${setting}; compiling them here")
            return()
        endif()
    endforeach()
    if(NOT from_CMAKE_HOME_DIRECTORY STREQUAL CMAKE_SOURCE_DIR)
        message(STATUS "Plain JUCE objects: ${from} builds another source tree; compiling them here")
        return()
    endif()

    # The library's JUCE units: every module's source files of the form
    # <module>/<module>*.cpp or .c that the library compiles. Ninja keeps the
    # object of a source outside the build folder at its absolute path below
    # the target's folder.
    file(GLOB juce_units "${LARCHMERE_JUCE_SOURCE_DIR}/modules/juce_*/juce_*.cpp"
                         "${LARCHMERE_JUCE_SOURCE_DIR}/modules/juce_*/juce_*.c")
    set(taken 0)
    foreach(unit IN LISTS juce_units)
        get_filename_component(module_dir "${unit}" DIRECTORY)
        get_filename_component(module "${module_dir}" NAME)
        if(module IN_LIST arg_INSTRUMENTED OR module STREQUAL "juce_audio_plugin_client")
            continue()
        endif()
        string(REGEX REPLACE "^/" "" relative "${unit}")
        set(object "${from}/CMakeFiles/LarchmereTapeDelay.dir/${relative}.o")
        if(EXISTS "${object}")
            set_source_files_properties("${unit}" PROPERTIES HEADER_FILE_ONLY ON)
            target_sources(LarchmereTapeDelay PRIVATE "${object}")
            math(EXPR taken "${taken} + 1")
        endif()
    endforeach()
    message(STATUS "Plain JUCE objects: ${taken} taken from ${from}")
endfunction()
