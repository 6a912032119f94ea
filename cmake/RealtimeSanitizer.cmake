# -DLARCHMERE_RTSAN=ON (with Clang 20 or later) makes the separate build that
# scripts/test-realtime.sh runs the real-time and stress tests in, with
# Clang's real-time sanitizer: while a function marked LARCHMERE_NONBLOCKING
# (engine/shared/Nonblocking.h) runs, any allocation, lock or system call, in
# our code or in any library below it, stops the program with its stack.
# Only our code carries the marks, so only our code and the tests are
# instrumented; JUCE and the system libraries are caught by the runtime's
# interceptors without it, and JUCE is compiled as in any build (linked from
# the release build's objects when -DLARCHMERE_PLAIN_OBJECTS_FROM names it:
# cmake/Sanitizers.cmake).
option(LARCHMERE_RTSAN "Build with the real-time sanitizer" OFF)

set(LARCHMERE_RTSAN_FLAGS -fsanitize=realtime -fno-omit-frame-pointer -g1)

if(LARCHMERE_RTSAN)
    larchmere_require_clang(LARCHMERE_RTSAN "or later: CXX=clang++-22" MINIMUM 20)
    larchmere_require_one_sanitizer()
    add_link_options(-fsanitize=realtime)
endif()

# Called once every target exists.
function(larchmere_apply_realtime_sanitizer)
    if(NOT LARCHMERE_RTSAN)
        return()
    endif()
    larchmere_instrument_sources(FLAGS ${LARCHMERE_RTSAN_FLAGS})
    larchmere_take_plain_juce_objects()
endfunction()
