#!/usr/bin/env bash
# Builds the state fuzz test and the preset bar tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own and runs them:
# thousands of damaged state blobs and preset files must neither crash, nor
# read or write out of bounds, nor hit undefined behaviour, and menus and
# dialogs answered after the preset bar is gone must not touch it. Only those
# two test executables are built.
set -euo pipefail
source "$(dirname "$0")/common.sh"

sanitize_dir=${LARCHMERE_SANITIZE_BUILD_DIR:-$repo_root/build-sanitize}

echo "== sanitizer build"
start=$(date +%s)
cmake -S "$repo_root" -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARCHMERE_SANITIZE=ON
cmake --build "$sanitize_dir" --target larchmere_fuzz_tests larchmere_presetbar_tests
built=$(date +%s)

echo "== sanitizer run"
export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
with_display "$sanitize_dir/larchmere_fuzz_tests"
with_display "$sanitize_dir/larchmere_presetbar_tests" --gtest_filter='PresetBarTest.*:TipsPanelTest.*'
finished=$(date +%s)
echo "test-sanitizers: build $((built - start)) s, run $((finished - built)) s"
