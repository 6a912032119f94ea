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
