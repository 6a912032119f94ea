#!/usr/bin/env bash
# Hostile hosts and hostile files, each in a build folder of its own:
#  - the coverage-guided fuzzers (Clang's libFuzzer with AddressSanitizer and
#    UBSan) for the state blob, preset files, the faceplate layout, the typed
#    cut text, larchmere-render's --set values, whole component states
#    through the built VST3's wrapper and what the octave shifter may be fed
#    from the tape, each for a bounded number
#    of inputs starting from the committed corpus in tests/fuzz/corpus/;
#  - the thread stress test built with ThreadSanitizer.
# Any crash, sanitizer report or broken promise fails the script; the
# fuzzer's input that caused it is kept in the scratch folder it names.
#
# LARCHMERE_FUZZ_RUNS sets the inputs per fuzzer (default 20000; give
# 1000000 for a thorough local run, with nice). Run one fuzzer only with
# LARCHMERE_FUZZ_ONLY=<name>, e.g. StateBlob.
set -euo pipefail
source "$(dirname "$0")/common.sh"

tsan_dir=${LARCHMERE_TSAN_BUILD_DIR:-$repo_root/build-tsan}
fuzz_runs=${LARCHMERE_FUZZ_RUNS:-20000}
fuzzers=("${fuzz_targets[@]}")
[ -n "${LARCHMERE_FUZZ_ONLY:-}" ] && fuzzers=("$LARCHMERE_FUZZ_ONLY")

echo "== fuzz build"
start=$(date +%s)
configure_fuzz_build # already built when scripts/test-sanitizers.sh ran first
cmake --build "$fuzz_dir" --target larchmere_fuzzers
fuzz_built=$(date +%s)

echo "== fuzz run ($fuzz_runs inputs each)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A target whose one input is a whole signal through an engine unit runs a
# tenth as many: under the sanitizers each costs some 200 times a parser's.
runs_for() {
    case "$1" in
        OctaveFrames) echo $((fuzz_runs / 10)) ;;
        *) echo "$fuzz_runs" ;;
    esac
}
for name in "${fuzzers[@]}"; do
    # New inputs go to the scratch folder; the committed corpus is only read.
    mkdir -p "$scratch/$name"
    log="$scratch/$name.log"
    if ! "$fuzz_dir/fuzz_$name" -runs="$(runs_for "$name")" -seed=1 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$scratch/$name-" "$scratch/$name" "$repo_root/tests/fuzz/corpus/$name" > "$log" 2>&1; then
        tail -n 60 "$log"
        kept="$repo_root/build-fuzz-failures"
        mkdir -p "$kept" && cp "$scratch/$name"-* "$kept/" 2>/dev/null || true
        echo "test-hostile: fuzz_$name failed; its input is in $kept" >&2
        exit 1
    fi
    execs=$(grep -m1 "stat::number_of_executed_units" "$log" | awk '{print $2}')
    cov=$(grep -E "^#[0-9]+.*(DONE|INITED)" "$log" | tail -n 1 | sed -E 's/.*cov: ([0-9]+).*ft: ([0-9]+).*/cov \1, ft \2/')
    echo "fuzz_$name: $execs inputs, $cov, no crash"
done
fuzz_ran=$(date +%s)

echo "== ThreadSanitizer build"
configure_instrumented "$tsan_dir" -DLARCHMERE_TSAN=ON
cmake --build "$tsan_dir" --target larchmere_stress_tests
tsan_built=$(date +%s)

echo "== ThreadSanitizer run"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$repo_root/tests/stress/tsan-suppressions.txt"
with_display "$tsan_dir/larchmere_stress_tests"
finished=$(date +%s)
echo "test-hostile: fuzz build $((fuzz_built - start)) s, fuzz run $((fuzz_ran - fuzz_built)) s," \
     "TSan build $((tsan_built - fuzz_ran)) s, TSan run $((finished - tsan_built)) s"
