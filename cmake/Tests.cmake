# Tests, grouped by the subsystem they test: tests/engine/, tests/state/,
# tests/presets/, tests/processor/, tests/editor/. Every
# plain test of a subsystem sits in its folder, and all of them together
# make the one executable "larchmere_tests".
#
# A test that needs a process of its own (it opens windows, replaces the
# allocation functions, runs under a sanitizer or loads the built bundle)
# sits one level down and makes an executable of its own:
#   tests/<subsystem>/<folder>/  makes "larchmere_<subsystem>_<folder>_tests"
#                                (tests/editor/window/, tests/presets/bar/,
#                                tests/processor/soak/);
#   tests/<folder>/              any other folder, for tests of the whole
#                                plug-in or of a tool, makes
#                                "larchmere_<folder>_tests" (realtime, stress,
#                                fuzz, vst3, editorhost, render).
# tests/helpers/ holds headers shared by all of them and the common main
# function, which keeps JUCE initialised for the whole run. Only tests/vst3/
# and tests/editorhost/ load the built VST3, so only their executables wait
# for the bundle. A folder holding only scripts (tests/install/,
# tests/package/, tests/faceplate-art/) makes no executable; its tests are
# added below.
include(CTest)
if(NOT BUILD_TESTING)
    return()
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

set(larchmere_test_subsystems state processor presets editor engine)

# How long one test case of an executable may take before ctest stops it, in
# seconds: a unit test takes well under a second here, so a minute leaves
# room for a slow or busy machine and still ends a hang quickly. Executables
# that open windows, start the built tool or load the bundle get more; the
# two-minute soak has its executable (tests/processor/soak/) and its own limit.
set(larchmere_test_timeout_default 60)
set(larchmere_test_timeout_larchmere_processor_soak_tests 600)
set(larchmere_test_timeout_larchmere_editorhost_tests 300)
set(larchmere_test_timeout_larchmere_editor_window_tests 120)
set(larchmere_test_timeout_larchmere_editor_embedded_tests 120)
set(larchmere_test_timeout_larchmere_lv2_tests 120)
set(larchmere_test_timeout_larchmere_presets_bar_tests 120)
set(larchmere_test_timeout_larchmere_render_tests 180)
set(larchmere_test_timeout_larchmere_stress_tests 180)
set(larchmere_test_timeout_larchmere_realtime_tests 180)
set(larchmere_test_timeout_larchmere_vst3_tests 120)
set(larchmere_test_timeout_larchmere_fuzz_tests 180)
# Each fuzz target's corpus replay, and the script tests.
set(larchmere_test_timeout_fuzz_corpus 180)
set(larchmere_test_timeout_scripts 300)

# The executables whose tests open windows: without a display they skip
# every test and say why (tests/helpers/TestMain.cpp).
set(larchmere_windowed_test_executables
    larchmere_editor_window_tests larchmere_editorhost_tests larchmere_presets_bar_tests)

# A test folder holding with-openbox.sh runs its tests through it (a private
# X server with a window manager); ctest's display is not used then.
function(larchmere_add_test_executable name)
    add_executable(${name} ${ARGN} "${CMAKE_SOURCE_DIR}/tests/helpers/TestMain.cpp")
    if(larchmere_test_runner)
        # In a cross build the runner starts the test through the emulator.
        set(runner bash "${larchmere_test_runner}" ${CMAKE_CROSSCOMPILING_EMULATOR})
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
    endif()
    target_link_libraries(${name} PRIVATE LarchmereTapeDelay GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE "LARCHMERE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
    if(name IN_LIST larchmere_windowed_test_executables)
        target_compile_definitions(${name} PRIVATE LARCHMERE_TESTS_NEED_DISPLAY=1)
    endif()
    set(timeout ${larchmere_test_timeout_default})
    if(DEFINED larchmere_test_timeout_${name})
        set(timeout ${larchmere_test_timeout_${name}})
    endif()
    # Under the emulator of a cross build everything runs some ten times slower.
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        math(EXPR timeout "${timeout} * 5")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
    # In a cross build ctest runs the tests under the emulator (the toolchain
    # file's CMAKE_CROSSCOMPILING_EMULATOR), and a test that starts a built
    # program, or itself again, starts it the same way
    # (tests/helpers/Emulator.h).
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
        target_compile_definitions(${name} PRIVATE "LARCHMERE_EMULATOR=\"${emulator}\"")
    endif()
endfunction()

# Adds an executable named larchmere_<prefix><folder>_tests for every
# sub-folder of `parent` that holds C++ files.
function(larchmere_add_own_process_tests parent prefix)
    file(GLOB dirs LIST_DIRECTORIES true "${parent}/*")
    foreach(dir IN LISTS dirs)
        get_filename_component(folder "${dir}" NAME)
        if(IS_DIRECTORY "${dir}")
            file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
            set(larchmere_test_runner "")
            if(EXISTS "${dir}/with-openbox.sh")
                set(larchmere_test_runner "${dir}/with-openbox.sh")
            endif()
            if(sources)
                larchmere_add_test_executable(larchmere_${prefix}${folder}_tests ${sources})
            endif()
        endif()
    endforeach()
endfunction()

file(GLOB larchmere_test_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.cpp")
foreach(subsystem IN LISTS larchmere_test_subsystems)
    file(GLOB subsystem_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${subsystem}/*.cpp")
    list(APPEND larchmere_test_sources ${subsystem_sources})
    larchmere_add_own_process_tests("${CMAKE_SOURCE_DIR}/tests/${subsystem}" "${subsystem}_")
endforeach()
if(larchmere_test_sources)
    larchmere_add_test_executable(larchmere_tests ${larchmere_test_sources})
endif()

file(GLOB larchmere_test_dirs LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tests/*")
foreach(dir IN LISTS larchmere_test_dirs)
    get_filename_component(area "${dir}" NAME)
    if(IS_DIRECTORY "${dir}" AND NOT area STREQUAL "helpers" AND NOT area IN_LIST larchmere_test_subsystems)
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
    if(NOT LARCHMERE_TSAN) # the ThreadSanitizer build runs no test that loads the bundle
        add_dependencies(larchmere_vst3_tests LarchmereTapeDelay_VST3)
    endif()
endif()

# The editor's host-level test loads the bundle too, in the instrumented build
# as well (it runs there with the leak checker).
if(TARGET larchmere_editorhost_tests)
    target_compile_definitions(larchmere_editorhost_tests PRIVATE
        "LARCHMERE_VST3_BUNDLE=\"${LARCHMERE_VST3_BUNDLE}\"")
    add_dependencies(larchmere_editorhost_tests LarchmereTapeDelay_VST3)
endif()

# The LV2 tests run the built bundle through lilv, the library LV2 hosts use.
if(TARGET larchmere_lv2_tests)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
    target_link_libraries(larchmere_lv2_tests PRIVATE PkgConfig::LILV)
    target_compile_definitions(larchmere_lv2_tests PRIVATE
        "LARCHMERE_LV2_BUNDLE=\"${LARCHMERE_LV2_BUNDLE}\"")
    if(NOT LARCHMERE_TSAN)
        add_dependencies(larchmere_lv2_tests LarchmereTapeDelay_LV2)
    endif()
endif()

# The editor embedded in a stand-in host's window: the host's side speaks to
# the X server itself, and sends the mouse and keys through XTest.
if(TARGET larchmere_editor_embedded_tests)
    find_package(X11 REQUIRED)
    if(NOT TARGET X11::Xtst)
        message(FATAL_ERROR "the embedded editor's test needs libXtst (libxtst-dev; scripts/setup.sh)")
    endif()
    target_link_libraries(larchmere_editor_embedded_tests PRIVATE X11::X11 X11::Xtst)
endif()

# Tests that open windows on a bare X server.
foreach(windowed_tests IN ITEMS larchmere_editor_window_tests larchmere_editorhost_tests)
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
set_tests_properties(install_uninstall PROPERTIES TIMEOUT ${larchmere_test_timeout_scripts})

# The manual pages list exactly the options that the renderer's and the
# standalone app's --help list.
add_test(NAME manual_pages
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/package/manual-pages.sh" "${CMAKE_SOURCE_DIR}"
        "$<TARGET_FILE:larchmere-render>" "$<TARGET_FILE:LarchmereTapeDelay_Standalone>")
set_tests_properties(manual_pages PROPERTIES TIMEOUT ${larchmere_test_timeout_scripts})
if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
    set_tests_properties(manual_pages PROPERTIES ENVIRONMENT "LARCHMERE_EMULATOR=${emulator}")
endif()

# The committed faceplate layout is what the artwork generator writes from
# the parameters' scales today. The generator is a developer's tool, which a
# cross build leaves out (cmake/Tools.cmake): the native build checks it, and
# the cross build's ctest lists the case as skipped with that reason.
if(CMAKE_CROSSCOMPILING)
    add_test(NAME faceplate_layout_regenerates
        COMMAND sh -c "echo \"skipped: $1\"; exit 77" sh
            "the artwork generator is a developer's tool, checked in the native build")
    set_tests_properties(faceplate_layout_regenerates PROPERTIES SKIP_RETURN_CODE 77)
else()
    add_test(NAME faceplate_layout_regenerates
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/faceplate-art/layout-regenerates.sh" "${CMAKE_SOURCE_DIR}"
            "$<TARGET_FILE:faceplate_art>")
endif()
set_tests_properties(faceplate_layout_regenerates PROPERTIES TIMEOUT ${larchmere_test_timeout_scripts})
