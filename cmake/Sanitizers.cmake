# -DLARCHMERE_SANITIZE=ON makes the separate sanitizer build that
# scripts/test-sanitizers.sh runs: our own code (larchmere-render's pieces
# included), the tests and the JUCE modules that parse and hold untrusted
# state (juce_core with the XML parser, juce_data_structures with ValueTree)
# are compiled with AddressSanitizer and UndefinedBehaviorSanitizer; the
# large audio and GUI modules are compiled exactly as in the normal build, so
# they come from the compiler cache. Any undefined behaviour stops the
# program, so a test cannot pass over it.
option(LARCHMERE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(LARCHMERE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(LARCHMERE_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "LARCHMERE_SANITIZE needs GCC or Clang")
    endif()
    add_link_options(-fsanitize=address,undefined)
endif()

# Called once every target exists.
function(larchmere_apply_sanitizers)
    if(NOT LARCHMERE_SANITIZE)
        return()
    endif()
    file(GLOB_RECURSE own_sources "${CMAKE_SOURCE_DIR}/source/*.cpp" "${CMAKE_SOURCE_DIR}/tests/*.cpp")
    file(GLOB render_sources "${CMAKE_SOURCE_DIR}/tools/shipped/larchmere-render/*.cpp")
    set(juce_modules "${LARCHMERE_JUCE_DIR}/modules")
    set_source_files_properties(
        ${own_sources}
        "${juce_modules}/juce_core/juce_core.cpp"
        "${juce_modules}/juce_core/juce_core_CompilationTime.cpp"
        "${juce_modules}/juce_data_structures/juce_data_structures.cpp"
        PROPERTIES COMPILE_OPTIONS "${LARCHMERE_SANITIZER_FLAGS}")
    # larchmere-render reads its arguments and --set values from outside too.
    set_source_files_properties(${render_sources} TARGET_DIRECTORY larchmere_render_core
                                PROPERTIES COMPILE_OPTIONS "${LARCHMERE_SANITIZER_FLAGS}")
endfunction()
