#!/usr/bin/env bash
# The audio thread never blocks: the real-time tests (every preset and mode,
# mode switches, delay off and idle, bypass, every parameter automated on the
# audio thread, sample-rate and block-size changes) and the thread stress
# test (presets applied, states restored and parameters automated from
# other threads, the editor opened and closed, while blocks are processed)
# built with Clang's real-time sanitizer in a build folder of their own
# (cmake/RealtimeSanitizer.cmake). An allocation, lock or system call while
# processBlock runs stops the test with its stack and fails this script.
# Only those two executables are built.
set -euo pipefail
source "$(dirname "$0")/common.sh"

rtsan_dir=${LARCHMERE_RTSAN_BUILD_DIR:-$repo_root/build-rtsan}
rtsan_cxx=${LARCHMERE_RTSAN_CXX:-clang++-22}
rtsan_cc=${LARCHMERE_RTSAN_CC:-clang-22}

echo "== real-time sanitizer build"
start=$(date +%s)
CC=$rtsan_cc CXX=$rtsan_cxx configure_instrumented "$rtsan_dir" -DLARCHMERE_RTSAN=ON
cmake --build "$rtsan_dir" --target larchmere_realtime_tests larchmere_stress_tests
built=$(date +%s)

echo "== real-time sanitizer run"
# halt_on_error: the first report ends the test with a non-zero status. The
# symbolizer names the stack's frames, which the suppressions match.
symbolizer=$(command -v llvm-symbolizer-22 || command -v llvm-symbolizer || true)
export RTSAN_OPTIONS="halt_on_error=1:print_stats_on_exit=0:external_symbolizer_path=$symbolizer"
RTSAN_OPTIONS+=":suppressions=$repo_root/tests/realtime/rtsan-suppressions.txt"
with_display "$rtsan_dir/larchmere_realtime_tests"
with_display "$rtsan_dir/larchmere_stress_tests"
finished=$(date +%s)
echo "test-realtime: build $((built - start)) s, run $((finished - built)) s"
