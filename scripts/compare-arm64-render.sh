#!/usr/bin/env bash
# The plug-in sounds alike on 64-bit ARM and on x86-64: the ARM cross build's
# larchmere-render, under the emulator, and this machine's render the same
# input (the demo's phrase) through a Tape, a Ping-Pong, a Reverse and an
# Octave preset. Outside the Octave mode each ARM sample is within 1e-5 of
# full scale of the x86-64 one (-100 dBFS; the two x86-64 builds, baseline
# and wide, differ by a few float ulps, and fused multiply-adds on ARM by as
# much). The octave shifter's pitch tracking follows the last bits of the
# arithmetic, so its renders differ sample by sample between any two builds;
# there each octave band's level must be within 1 dB.
#
# Usage: scripts/compare-arm64-render.sh
# (after the native build and the ARM build: scripts/test.sh makes both).
set -euo pipefail
source "$(dirname "$0")/common.sh"

compare_tool=$build_dir/larchmere-render-compare
arm64_render_tool=$arm64_build_dir/larchmere-render
emulator=qemu-aarch64-static
sample_limit=1e-5
band_limit_db=1

for program in "$render_tool" "$compare_tool" "$arm64_render_tool"; do
    [ -x "$program" ] || { echo "compare-arm64-render: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$compare_tool" --write-input "$work/in.wav"

# Preset, then how its two renders are compared.
cases=(
    "Dub Echo|samples|$sample_limit"
    "Space Heads|samples|$sample_limit"
    "Ping-Pong Eighths|samples|$sample_limit"
    "Reverse Swell|samples|$sample_limit"
    "Octave Shimmer|bands|$band_limit_db"
)
# The same length from both, whatever the tails would have been.
options=(--tail 2 --bits 32f --quiet)
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r preset how limit <<< "$row"
    stem=${preset// /-}
    "$render_tool" "$work/in.wav" "$work/$stem-x86_64.wav" --preset "$preset" "${options[@]}"
    "$emulator" "$arm64_render_tool" "$work/in.wav" "$work/$stem-aarch64.wav" --preset "$preset" "${options[@]}"
    echo "== $preset"
    if ! "$compare_tool" "$how" "$limit" "$work/$stem-x86_64.wav" "$work/$stem-aarch64.wav"; then
        echo "compare-arm64-render: \"$preset\" sounds different on 64-bit ARM" >&2
        failures=$((failures + 1))
    fi
done
echo "compare-arm64-render: $((${#cases[@]} - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
