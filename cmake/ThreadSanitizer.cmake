# -DLARCHMERE_TSAN=ON makes the separate ThreadSanitizer build that
# scripts/test-hostile.sh runs the thread stress test in: our code, the tests
# and the JUCE modules with the threads, locks and the value tree
# (juce_core, juce_events, juce_data_structures) are instrumented. The other
# modules are compiled exactly as in the normal build, so they are linked
# from it when -DLARCHMERE_PLAIN_OBJECTS_FROM names it (cmake/Sanitizers.cmake);
# their locks are the system's, which ThreadSanitizer sees without
# instrumentation, so a race in our code is still reported.
option(LARCHMERE_TSAN "Build with ThreadSanitizer" OFF)

set(LARCHMERE_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -g1)

if(LARCHMERE_TSAN)
    larchmere_require_one_sanitizer()
    add_link_options(-fsanitize=thread)
endif()

# Called once every target exists.
function(larchmere_apply_thread_sanitizer)
    if(NOT LARCHMERE_TSAN)
        return()
    endif()
    set(instrumented juce_core juce_events juce_data_structures)
    larchmere_instrument_sources(FLAGS ${LARCHMERE_TSAN_FLAGS} JUCE_MODULES ${instrumented})
    larchmere_take_plain_juce_objects(INSTRUMENTED ${instrumented})
endfunction()
