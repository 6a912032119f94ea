#!/usr/bin/env bash
# Builds the tests that read bytes from outside with AddressSanitizer (with
# its leak checker) and UndefinedBehaviorSanitizer and runs them: the strict text gate's table, the state and preset-file
# tests, the typed parameter texts and the faceplate layout reader (no input
# may read or write out of bounds or hit undefined behaviour), the state fuzz
# test (thousands of damaged state blobs and preset files), every fuzz
# target's corpus with its regression inputs, the preset bar tests (menus and
# dialogs answered after the preset bar is gone must not touch it) and the
# editor's host-level test (the built VST3 opens and closes its editor again
# and again while automated and playing: no leak, no use after free; and once
# with malformed names in HOME and the font folders), our patches to JUCE
# (JucePatchSeries) and the built VST3 given a state whose wrapper tail lies
# about its size (nothing read past the state). Only
# those executables, the fuzzers and the bundle are built, with Clang in the
# folder the fuzzers use (scripts/test-hostile.sh), so the instrumented JUCE
# is compiled once for both.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fuzzers=("${fuzz_targets[@]}")
outside_input_tests='UntrustedTextTest.*:PluginStateTest.*:StateMigrationTest.*:PresetFilesTest.*'
outside_input_tests+=':PresetManagerTest.*:PresetSaveFailureTest.*:ParameterLayoutTest.*:ParameterTextTest.*'
outside_input_tests+=':CutTextToValue.*:FaceplateLayout.*:EditorSettings.*'
outside_input_tests+=':JucePatchSeries.*'

echo "== sanitizer build"
start=$(date +%s)
configure_fuzz_build
cmake --build "$fuzz_dir" \
    --target larchmere_tests larchmere_fuzz_tests larchmere_fuzzers larchmere_presets_bar_tests \
    larchmere_editorhost_tests larchmere_vst3_tests
built=$(date +%s)

echo "== sanitizer run"
export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
with_display "$fuzz_dir/larchmere_tests" --gtest_filter="$outside_input_tests"
with_display "$fuzz_dir/larchmere_fuzz_tests"
for name in "${fuzzers[@]}"; do
    echo "fuzz_$name: replaying tests/fuzz/corpus/$name"
    # -runs=0: every input of the corpus once, and no fuzzing.
    log=$(mktemp)
    if ! "$fuzz_dir/fuzz_$name" -runs=0 "$repo_root/tests/fuzz/corpus/$name" > "$log" 2>&1; then
        tail -n 60 "$log"
        exit 1
    fi
    rm -f "$log"
done
with_display "$fuzz_dir/larchmere_presets_bar_tests" --gtest_filter='PresetBarTest.*:TipsPanelTest.*'
# These two load the built VST3 and unload it again. Clang 14's leak checker
# then scans the unloaded module's thread-local storage as the process exits
# and can crash there ("Tracer caught signal 11"), depending only on where
# the heap happens to lie; so it leaves thread-local storage out of its
# roots for them (a pointer held only there would be reported as a leak,
# never hidden); the one such report, the loader's own list of the module's
# dependencies, is suppressed (tests/editorhost/lsan-suppressions.txt).
bundle_lsan_options="use_tls=0:suppressions=$repo_root/tests/editorhost/lsan-suppressions.txt"
LSAN_OPTIONS=$bundle_lsan_options with_display "$fuzz_dir/larchmere_editorhost_tests"
LSAN_OPTIONS=$bundle_lsan_options with_display "$fuzz_dir/larchmere_vst3_tests" \
    --gtest_filter='PluginStateVst3Test.StateWhoseTailSizeLies*'
finished=$(date +%s)
echo "test-sanitizers: build $((built - start)) s, run $((finished - built)) s"
