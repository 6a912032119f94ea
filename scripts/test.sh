#!/usr/bin/env bash
# Sets up the machine, checks the formatting and that every include points
# to its own layer or a lower one (scripts/check-layers.sh), builds
# everything, checks that the engine's wide kernels call out of line only
# what they are meant to (scripts/check-kernels.sh) and runs every test: the
# unit and black-box tests through ctest, the sanitizer build, the
# coverage-guided fuzzers and the ThreadSanitizer build (scripts/test-hostile.sh,
# bounded: 20 000 inputs per fuzz target unless LARCHMERE_FUZZ_RUNS says
# otherwise), the real-time and stress tests under
# the real-time sanitizer (scripts/test-realtime.sh), third-party LV2 tools
# and host on the LV2 bundle, the Debian package (lintian, then installed and
# purged in a scratch root), the plug-in built for 64-bit ARM with its tests
# under the emulator, its package and its renders against this machine's
# (scripts/test-arm64.sh), then Steinberg's VST3 validator on the built VST3
# bundle.
# Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# How long each step took, printed at the end (and as each step ends).
run_started=$(date +%s)
step_times=()
timed() {
    local name=$1 started
    shift
    started=$(date +%s)
    "$@"
    step_times+=("$name $(($(date +%s) - started)) s")
    echo "test: $name took $(($(date +%s) - started)) s"
}

timed setup "$repo_root/scripts/setup.sh"
"$repo_root/scripts/check-format.sh"
"$repo_root/scripts/check-layers.sh"
timed configure configure
timed build build
# Every call leaving a wide kernel of the engine is one meant to.
"$repo_root/scripts/check-kernels.sh"

echo "== ctest"
run_ctest() { (cd "$build_dir" && with_display ctest --output-on-failure -j "$(nproc)"); }
timed ctest run_ctest

# The tests that read bytes from outside again, built with AddressSanitizer and UBSan.
timed sanitizers "$repo_root/scripts/test-sanitizers.sh"

# Hostile hosts and files: the fuzzers from their corpus, and the thread stress test under ThreadSanitizer.
timed hostile "$repo_root/scripts/test-hostile.sh"

# The audio thread never blocks: the real-time and stress tests under Clang's real-time sanitizer.
timed realtime "$repo_root/scripts/test-realtime.sh"

timed lv2 "$repo_root/scripts/test-lv2.sh"

# The Debian package: lintian, then install and purge in a scratch root.
timed package "$repo_root/scripts/test-package.sh"

# The plug-in on 64-bit ARM: cross-built, tested under the emulator, packaged, and rendering as here.
timed arm64 "$repo_root/scripts/test-arm64.sh"

echo "== VST3 validator"
log=$(mktemp)
status=0
with_display "$validator" "$vst3_bundle" > "$log" 2>&1 || status=$?
grep -E "Result: " "$log" | tail -n 2 || true
failed=$(grep -E "Result: .* tests failed" "$log" | tail -n 1 | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
if [ "$status" -ne 0 ] || [ -z "$failed" ] || [ "$failed" -ne 0 ]; then
    grep -E "\[(Failed|XXX)\]|ERROR" "$log" | head -n 40 || true
    echo "test: the VST3 validator reported failures (exit $status)" >&2
    rm -f "$log"
    exit 1
fi
rm -f "$log"
echo "test: times: $(IFS=,; echo "${step_times[*]}" | sed 's/,/, /g'), all $(($(date +%s) - run_started)) s"
echo "test: all passed"
