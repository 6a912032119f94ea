# Tests: the files directly in tests/ make the executable "larchmere_tests";
# every sub-folder of tests/ (other than helpers/) makes one more executable,
# "larchmere_<folder>_tests", for tests that need a process of their own
# (replaced allocation functions, sanitizers, a display, the built bundle).
# tests/helpers/ holds headers shared by all of them and the common main
# function, which keeps JUCE initialised for the whole run. Only tests/vst3/
# and tests/editorhost/ load the built VST3, so only their executables wait
# for the bundle. A
# sub-folder holding only scripts (tests/install/) makes no executable; its
# test is added below.
include(CTest)
if(NOT BUILD_TESTING)
    return()
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

function(larchmere_add_test_executable name)
    add_executable(${name} ${ARGN} "${CMAKE_SOURCE_DIR}/tests/helpers/TestMain.cpp")
    target_link_libraries(${name} PRIVATE LarchmereTapeDelay GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE "LARCHMERE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

file(GLOB larchmere_test_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.cpp")
if(larchmere_test_sources)
    larchmere_add_test_executable(larchmere_tests ${larchmere_test_sources})
endif()

file(GLOB larchmere_test_dirs LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tests/*")
foreach(dir IN LISTS larchmere_test_dirs)
    get_filename_component(area "${dir}" NAME)
    if(IS_DIRECTORY "${dir}" AND NOT area STREQUAL "helpers")
        file(GLOB area_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
        if(area_sources)
            larchmere_add_test_executable(larchmere_${area}_tests ${area_sources})
        endif()
    endif()
endforeach()

if(TARGET larchmere_vst3_tests)
    target_compile_definitions(larchmere_vst3_tests PRIVATE
        "LARCHMERE_VST3_BUNDLE=\"${LARCHMERE_VST3_BUNDLE}\""
        "LARCHMERE_VERSION=\"${PROJECT_VERSION}\"")
    if(NOT LARCHMERE_SANITIZE AND NOT LARCHMERE_TSAN) # the sanitizer builds run no test that loads the bundle
        add_dependencies(larchmere_vst3_tests LarchmereTapeDelay_VST3)
    endif()
endif()

# The editor's host-level test loads the bundle too, in the sanitizer build as
# well (it runs there with the leak checker).
if(TARGET larchmere_editorhost_tests)
    target_compile_definitions(larchmere_editorhost_tests PRIVATE
        "LARCHMERE_VST3_BUNDLE=\"${LARCHMERE_VST3_BUNDLE}\"")
    add_dependencies(larchmere_editorhost_tests LarchmereTapeDelay_VST3)
endif()

# Tests that open windows on a bare X server.
foreach(windowed_tests IN ITEMS larchmere_editor_tests larchmere_editorhost_tests)
    if(TARGET ${windowed_tests})
        target_link_libraries(${windowed_tests} PRIVATE larchmere_headless_display)
    endif()
endforeach()

# The render tests exercise the renderer's pieces in-process and run the
# finished tool as a child process.
if(TARGET larchmere_render_tests)
    target_link_libraries(larchmere_render_tests PRIVATE larchmere_render_core)
    add_dependencies(larchmere_render_tests larchmere-render)
    target_compile_definitions(larchmere_render_tests PRIVATE
        "LARCHMERE_RENDER_TOOL=\"$<TARGET_FILE:larchmere-render>\"")
endif()

# Installation and removal: the install scripts run on a stand-in build in
# scratch folders, so this needs no build and touches no real home.
add_test(NAME install_uninstall
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/install-uninstall.sh" "${CMAKE_SOURCE_DIR}")
