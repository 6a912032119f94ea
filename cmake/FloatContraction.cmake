# Fused multiply-adds on 64-bit ARM.
#
# Every 64-bit ARM processor has fused multiply-add instructions, and GCC
# fuses a multiply and an add into one wherever it can (-ffp-contract=fast,
# its default for C++ in GNU mode); on x86-64 only the engine's wide kernels
# (instructions::runWide, AVX2 and FMA) may. A fused multiply-add is one
# instruction where the pair is two, and it rounds once where the pair rounds
# twice.
#
# The engine keeps them on ARM: its filters, the tape model and the
# oversampler are chains of multiply-adds, and an ARM board plays the
# plug-in on a core a fraction as fast as a desktop's, so the engine keeps
# every instruction it saves (its objects hold 511 fused operations, 357
# instructions fewer than without, and each fused one also shortens the
# recursive filters' dependency chains). What that costs is the last bits
# of each multiply-add's rounding: a render differs from the x86-64 render of
# the same preset and input by about as much as the baseline and the wide
# x86-64 builds differ from each other, a few float ulps (5e-8 of full scale
# at most); the Octave mode's pitch tracking follows those bits, so there
# only its octave-band levels agree (to 0.1 dB). scripts/compare-arm64-render.sh
# measures both on every test run. The engine's tests compile like the
# engine, so they test what ships and say which rounding they allow where
# the build fuses (LARCHMERE_FUSES_MULTIPLY_ADD).
#
# Everything else is built without fusing on ARM as it is on x86-64: the
# parameters' ranges and value texts, the saved state, the presets and the
# editor compute nothing often enough for speed to matter, and unfused they
# give the same values on every machine (a parameter's default of 0 dB reads
# back as exactly 0, a preset recalls the same normalised values, a project
# saved on one machine restores the same on another).
function(larchmere_choose_float_contraction)
    if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
        return()
    endif()
    target_compile_options(LarchmereTapeDelay PUBLIC -ffp-contract=off)

    file(GLOB_RECURSE engine_sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/source/engine/*.cpp" "${CMAKE_SOURCE_DIR}/tests/engine/*.cpp")
    # Appended after the target's options, so these win.
    set_property(SOURCE ${engine_sources} APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=fast)
    set_property(SOURCE ${engine_sources} APPEND PROPERTY COMPILE_DEFINITIONS LARCHMERE_FUSES_MULTIPLY_ADD=1)
endfunction()
