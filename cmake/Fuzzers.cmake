# Coverage-guided fuzzers: every tests/fuzz/targets/<Name>.cpp defines
# LLVMFuzzerTestOneInput and becomes the executable "fuzz_<Name>".
#
# -DLARCHMERE_FUZZ=ON (with Clang) makes the instrumented build: the fuzz
# targets become libFuzzer programs for scripts/test-hostile.sh, and the tests
# that scripts/test-sanitizers.sh runs are built in the same folder. Our code,
# the tests and the JUCE modules that read outside input (juce_core with the
# XML and JSON parsers, juce_data_structures with ValueTree) are instrumented
# for coverage, AddressSanitizer and UBSan; the large audio and GUI modules
# are compiled plainly, or linked from the release build's objects when
# -DLARCHMERE_PLAIN_OBJECTS_FROM names it (cmake/Sanitizers.cmake). Any undefined behaviour stops the program, so a test
# cannot pass over it.
#
# In every other build each target is linked with a small main function that
# replays the committed corpus (tests/fuzz/corpus/<Name>/), so a regression
# input fails the ordinary ctest run too.
option(LARCHMERE_FUZZ "Build the libFuzzer targets (needs Clang)" OFF)

set(LARCHMERE_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer -gline-tables-only)

if(LARCHMERE_FUZZ)
    larchmere_require_clang(LARCHMERE_FUZZ "CXX=clang++")
    larchmere_require_one_sanitizer()
    add_link_options(-fsanitize=address,undefined)
endif()

# Called once every target exists.
function(larchmere_add_fuzzers)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/targets/*.cpp")
    set(fuzzers)
    foreach(source IN LISTS fuzz_sources)
        get_filename_component(name "${source}" NAME_WE)
        set(target fuzz_${name})
        if(LARCHMERE_FUZZ)
            add_executable(${target} "${source}")
            target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        else()
            add_executable(${target} "${source}" "${CMAKE_SOURCE_DIR}/tests/fuzz/replay/CorpusReplay.cpp")
            if(BUILD_TESTING)
                add_test(NAME ${target}_corpus
                         COMMAND ${target} "${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name}")
                set_tests_properties(${target}_corpus PROPERTIES TIMEOUT ${larchmere_test_timeout_fuzz_corpus})
            endif()
        endif()
        target_link_libraries(${target} PRIVATE larchmere_render_core)
        target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
        list(APPEND fuzzers ${target})
    endforeach()
    add_custom_target(larchmere_fuzzers DEPENDS ${fuzzers})

    # The VST3 state target loads the built bundle, as a host does.
    if(TARGET fuzz_Vst3State AND TARGET LarchmereTapeDelay_VST3)
        target_compile_definitions(fuzz_Vst3State PRIVATE "LARCHMERE_VST3_BUNDLE=\"${LARCHMERE_VST3_BUNDLE}\"")
        add_dependencies(fuzz_Vst3State LarchmereTapeDelay_VST3)
    endif()

    if(NOT LARCHMERE_FUZZ)
        return()
    endif()
    # Clang links the sanitizer runtimes only into executables; the bundle's
    # library finds them in the program that loads it (the editor's
    # host-level test, the framework's moduleinfo tool), so it may leave them
    # undefined until then.
    if(TARGET LarchmereTapeDelay_VST3)
        target_link_options(LarchmereTapeDelay_VST3 PRIVATE -Wl,-z,undefs)
    endif()
    set(instrumented juce_core juce_data_structures)
    larchmere_instrument_sources(FLAGS ${LARCHMERE_FUZZ_FLAGS} RENDER_TOOL JUCE_MODULES ${instrumented})
    larchmere_take_plain_juce_objects(INSTRUMENTED ${instrumented})
endfunction()
