# -DLARCHMERE_RTSAN=ON (with Clang 20 or later) makes the separate build that
# scripts/test-realtime.sh runs the real-time and stress tests in, with
# Clang's real-time sanitizer: while a function marked LARCHMERE_NONBLOCKING
# (engine/shared/Nonblocking.h) runs, any allocation, lock or system call, in
# our code or in any library below it, stops the program with its stack.
# Only our code carries the marks, so only our code and the tests are
# instrumented; JUCE and the system libraries are caught by the runtime's
# interceptors without it, and JUCE is compiled as in any Clang build.
option(LARCHMERE_RTSAN "Build with the real-time sanitizer" OFF)

set(LARCHMERE_RTSAN_FLAGS -fsanitize=realtime -fno-omit-frame-pointer -g1)

if(LARCHMERE_RTSAN)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
        message(FATAL_ERROR "LARCHMERE_RTSAN needs Clang 20 or later (CXX=clang++-22)")
    endif()
    if(LARCHMERE_TSAN OR LARCHMERE_FUZZ)
        message(FATAL_ERROR "the real-time sanitizer build stands alone")
    endif()
    add_link_options(-fsanitize=realtime)
endif()

# Called once every target exists.
function(larchmere_apply_realtime_sanitizer)
    if(NOT LARCHMERE_RTSAN)
        return()
    endif()
    file(GLOB_RECURSE own_sources "${CMAKE_SOURCE_DIR}/source/*.cpp" "${CMAKE_SOURCE_DIR}/tests/*.cpp")
    set_property(SOURCE ${own_sources}
        APPEND PROPERTY COMPILE_OPTIONS ${LARCHMERE_RTSAN_FLAGS})
endfunction()
