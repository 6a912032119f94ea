# The plug-in: one static library ("LarchmereTapeDelay", made by
# juce_add_plugin) holds all of our code and the JUCE modules. The VST3, LV2
# and Standalone formats, the tests, the benchmarks and the tools all link it,
# so JUCE is compiled once.

# Hosts find saved LV2 instances by this URI: it must never change.
set(LARCHMERE_LV2_URI "urn:larchmeredsp:tapedelay")

juce_add_plugin(LarchmereTapeDelay
    PRODUCT_NAME "Larchmere Tape Delay"
    COMPANY_NAME "Larchmere DSP"
    BUNDLE_ID "com.larchmeredsp.tapedelay"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Lrch
    PLUGIN_CODE Lqtx
    FORMATS VST3 LV2 Standalone
    LV2URI "${LARCHMERE_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE larchmere_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/*.cpp" "${CMAKE_SOURCE_DIR}/source/*.h")
# The standalone app's entry point belongs to the app alone.
list(FILTER larchmere_sources EXCLUDE REGEX "/source/standalone/")
target_sources(LarchmereTapeDelay PRIVATE ${larchmere_sources})

# The engine never reads errno after a maths call. Without it, a square root
# becomes the instruction alone, with no test and library call for a
# negative argument; every value stays the same. The sanitizer builds append
# their flags to these sources' options.
file(GLOB_RECURSE larchmere_engine_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/engine/*.cpp")
set_property(SOURCE ${larchmere_engine_sources} APPEND PROPERTY COMPILE_OPTIONS -fno-math-errno)
# The octave shifter's passes over the bins work out both sides of each
# choice and then pick one, so they can run in vector lanes; with trapping
# maths the compiler keeps the arithmetic only one side needs behind a branch
# per bin, in case it raised a floating-point flag (nothing here reads one).
# Its output stays the same bit for bit.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/source/engine/echo/OctaveShifter.cpp" APPEND PROPERTY COMPILE_OPTIONS
    -fno-trapping-math)
# The octave shifter's transform splits FFTW's half-size spectrum with the
# same operations as FFTW's own real transform, and unfused they round the
# same: the forward transform is FFTW's bit for bit in both builds.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/source/engine/echo/RealFft.cpp" APPEND PROPERTY COMPILE_OPTIONS
    -ffp-contract=off)
target_include_directories(LarchmereTapeDelay PUBLIC "${CMAKE_SOURCE_DIR}/source")

# Pictures, layout and typeface, looked up by name (BinaryData::getNamedResource).
file(GLOB larchmere_resources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/*.png" "${CMAKE_SOURCE_DIR}/resources/*.jpg"
    "${CMAKE_SOURCE_DIR}/resources/*.json" "${CMAKE_SOURCE_DIR}/resources/*.ttf")
if(larchmere_resources)
    juce_add_binary_data(LarchmereResources NAMESPACE BinaryData SOURCES ${larchmere_resources})
    target_link_libraries(LarchmereTapeDelay PUBLIC LarchmereResources)
    target_compile_definitions(LarchmereTapeDelay PUBLIC LARCHMERE_HAS_RESOURCES=1)
endif()

target_compile_definitions(LarchmereTapeDelay
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1)

# The octave shifter's transforms: FFTW, single precision (GPL-2.0-or-later),
# with its threads library (the same Debian package) for the planner's lock.
pkg_check_modules(LARCHMERE_FFTW REQUIRED IMPORTED_TARGET fftw3f)
find_library(LARCHMERE_FFTW_THREADS fftw3f_threads REQUIRED)

# The tape's two-lane chains: xsimd, header-only (Debian's libxsimd-dev, which
# ships its CMake package). Only its headers are taken: Debian 12's xsimd
# target also links "xtl", another package's, which the lanes do not use.
# Public, since the engine's headers include xsimd.
find_package(xsimd REQUIRED CONFIG)
target_include_directories(LarchmereTapeDelay SYSTEM PUBLIC ${xsimd_INCLUDE_DIRS})

target_link_libraries(LarchmereTapeDelay
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_dsp
        PkgConfig::LARCHMERE_FFTW
        ${LARCHMERE_FFTW_THREADS}
    PUBLIC
        PkgConfig::LARCHMERE_SYSTEM_LIBS
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Everything that links the library compiles against the same JUCE headers
# and definitions as the library itself, without compiling JUCE again. The
# plug-in format switches stay with the format wrappers, as JUCE does it.
target_compile_definitions(LarchmereTapeDelay
    INTERFACE
        $<FILTER:$<TARGET_GENEX_EVAL:LarchmereTapeDelay,$<TARGET_PROPERTY:LarchmereTapeDelay,COMPILE_DEFINITIONS>>,EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE>)
target_include_directories(LarchmereTapeDelay
    INTERFACE $<TARGET_PROPERTY:LarchmereTapeDelay,INCLUDE_DIRECTORIES>)

# Debian's JUCE defines a fallback LV2 URI (the plug-in's name, which is no
# URI) in a header that the LV2 wrapper reads before JUCE's generated
# JuceLV2Defines.h, so the URI is also given on the wrapper's command line.
target_compile_definitions(LarchmereTapeDelay_LV2 PRIVATE "JucePlugin_LV2URI=\"${LARCHMERE_LV2_URI}\"")

# After JUCE's helper has written the bundle's Turtle, cmake/Lv2Turtle.cmake
# mends what LV2's schemas reject, so every build's bundle validates.
add_custom_command(TARGET LarchmereTapeDelay_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:LarchmereTapeDelay_LV2>"
        "-DPLUGIN_URI=${LARCHMERE_LV2_URI}" -P "${CMAKE_SOURCE_DIR}/cmake/Lv2Turtle.cmake"
    VERBATIM)

# The standalone app reads its own command line (--help, --version) before
# JUCE starts, so it brings its own main() in place of the wrapper's.
file(GLOB larchmere_standalone_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/standalone/*.cpp")
target_sources(LarchmereTapeDelay_Standalone PRIVATE ${larchmere_standalone_sources})
target_compile_definitions(LarchmereTapeDelay_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)

set(LARCHMERE_ARTEFACTS "${CMAKE_BINARY_DIR}/LarchmereTapeDelay_artefacts/$<CONFIG>")
set(LARCHMERE_VST3_BUNDLE "${LARCHMERE_ARTEFACTS}/VST3/Larchmere Tape Delay.vst3")
set(LARCHMERE_LV2_BUNDLE "${LARCHMERE_ARTEFACTS}/LV2/Larchmere Tape Delay.lv2")
