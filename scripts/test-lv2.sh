#!/usr/bin/env bash
# Checks the built LV2 bundle with LV2 tools that are not ours: Debian's
# lilv-utils (lv2ls, lv2info, lv2bench) read and load it, lv2_validate
# (lv2-dev, with sordi's sord_validate) checks its Turtle against LV2's own
# schemas and must find no error, and jalv, the LV2
# reference host, runs it under a private JACK server (dummy driver, no sound
# card) on a click, whose first echo must arrive where the defaults put it.
# Exits non-zero on any failure.
#
# lv2apply and lv2bench of this Debian release hand the plug-in no host
# features, while the plug-in needs the three that every real LV2 host
# offers (URID map, options with the block size, bounded block length): they
# are run and what they say is printed, but the echo is measured through jalv.
set -euo pipefail
source "$(dirname "$0")/common.sh"

uri="urn:larchmeredsp:tapedelay"
sample_rate=48000
failures=0
fail() { echo "test-lv2: FAILED: $*" >&2; failures=$((failures + 1)); }

[ -f "$lv2_bundle/manifest.ttl" ] || { echo "test-lv2: $lv2_bundle is not built" >&2; exit 1; }
export LV2_PATH=$(dirname "$lv2_bundle")
work=$(mktemp -d)
pids=()
# Stops what this script started, newest first, each before the next: the
# JACK clients close while their server still runs, and the server, last,
# takes itself out of JACK's shared registry (which holds only a few).
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null || true
        wait "${pids[i]}" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

echo "== lv2ls"
lv2ls | tee "$work/lv2ls.txt"
grep -Fxq "$uri" "$work/lv2ls.txt" || fail "lv2ls does not list $uri"

echo "== lv2info"
lv2info "$uri" > "$work/lv2info.txt" 2>&1 || fail "lv2info could not read the plug-in"
awk '/^\tPort 0:/ { exit } { print }' "$work/lv2info.txt"
# One line per port: its index, its kinds and its symbol.
awk '/^\tPort [0-9]+:/ { if (port != "") print port, kinds, symbol; port = $2; kinds = ""; symbol = "" }
     /#(InputPort|OutputPort|AudioPort|ControlPort|AtomPort)$/ { sub(/.*#/, "", $NF); kinds = kinds $NF "," }
     /^\t\tSymbol:/ { symbol = $2 }
     END { if (port != "") print port, kinds, symbol }' "$work/lv2info.txt" > "$work/ports.txt"
audio_ins=$(grep "AudioPort," "$work/ports.txt" | grep -c "InputPort," || true)
audio_outs=$(grep "AudioPort," "$work/ports.txt" | grep -c "OutputPort," || true)
echo "Audio ports: $audio_ins in, $audio_outs out"
[ "$audio_ins" -eq 2 ] && [ "$audio_outs" -eq 2 ] || fail "wanted stereo audio ports, found $audio_ins in and $audio_outs out"
awk '/^\tPresets:/ { on = 1; next } on && /^\t[^\t ]/ { on = 0 } on && NF { sub(/^[\t ]+/, ""); print }' \
    "$work/lv2info.txt" > "$work/presets.txt"
echo "Presets: $(wc -l < "$work/presets.txt"): $(paste -sd, "$work/presets.txt" | sed 's/,/, /g')"
[ "$(wc -l < "$work/presets.txt")" -eq 19 ] || fail "wanted 19 presets"
for name in "Default" "Dub Echo"; do
    grep -Fxq "$name" "$work/presets.txt" || fail "preset \"$name\" missing"
done

echo "== Turtle: parameters, ranges and defaults"
# ID, minimum, maximum, default, in the host's order.
cat > "$work/expected.txt" <<'EOF'
delayOn 0 1 1
delayTime 0 9 5
delayNote 0 8 0
delaySync 0 1 1
delayFeedback 0 100 25
delayWowFlutter 0 100 30
delaySaturation 0 100 40
delayTone 0 10 5
delayMix 0 100 30
delayWidth 0 100 100
delayLowCut 20 1000 100
delayHighCut 1500 20000 8000
delayMode 0 3 0
delayHeads 0 3 0
delayDuck -40 0 0
outputGain -12 12 0
masterBypass 0 1 0
EOF
awk '/^plug:[A-Za-z0-9_]+$/ { id = substr($1, 6); isParam = 0; min = max = def = "" }
     id != "" && /a lv2:Parameter/ { isParam = 1 }
     id != "" && /lv2:minimum/ { min = $2 }
     id != "" && /lv2:maximum/ { max = $2 }
     id != "" && /lv2:default/ { def = $2 }
     id != "" && / \.$/ { if (isParam) print id, min, max, def; id = "" }' \
    "$lv2_bundle/dsp.ttl" > "$work/declared.txt"
cat "$work/declared.txt"
awk 'NR == FNR { want[$1] = $0; order[++n] = $1; next }
     { got[$1] = $0; seen[++m] = $1 }
     function near(a, b) { return (a - b < 1e-3 * (1 + (b < 0 ? -b : b))) && (b - a < 1e-3 * (1 + (b < 0 ? -b : b))) }
     END {
         bad = 0
         if (m != n) { print "declares " m " parameters, wanted " n; bad = 1 }
         for (i = 1; i <= n; i++) {
             id = order[i]
             if (seen[i] != id) { print "parameter " i " is " seen[i] ", wanted " id; bad = 1 }
             if (!(id in got)) { print id " not declared"; bad = 1; continue }
             split(want[id], w, " "); split(got[id], g, " ")
             for (k = 2; k <= 4; k++)
                 if (g[k] == "" || !near(g[k] + 0, w[k] + 0)) { print id ": declared " got[id] ", wanted " want[id]; bad = 1; break }
         }
         exit bad
     }' "$work/expected.txt" "$work/declared.txt" || fail "the Turtle's parameters differ from the layout"
grep -q "a ui:X11UI" "$lv2_bundle/manifest.ttl" || fail "the manifest declares no X11 UI"

echo "== lv2_validate: the bundle's Turtle against LV2's schemas"
# lv2_validate hands its arguments on unquoted, so the bundle goes in
# through a link whose path has no spaces.
ln -s "$lv2_bundle" "$work/bundle"
lv2_validate "$work"/bundle/*.ttl > "$work/validate.txt" 2>&1 || true
validate_errors=$(grep -c '^error: ' "$work/validate.txt" || true)
echo "lv2_validate: $validate_errors errors"
if [ "$validate_errors" -ne 0 ]; then
    head -n 40 "$work/validate.txt"
    fail "lv2_validate reports $validate_errors errors in the bundle's Turtle"
fi

echo "== jalv under JACK (dummy driver, $sample_rate Hz): a click through the defaults"
export JACK_DEFAULT_SERVER="larchmere-lv2-$$" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "$sample_rate" -p 256 > "$work/jackd.txt" 2>&1 &
pids+=($!)
wait_for_port() {
    local tries
    for tries in $(seq 100); do
        jack_lsp 2> /dev/null | grep -Fxq "$1" && return 0
        sleep 0.1
    done
    return 1
}
wait_for_port "system:playback_1" || { cat "$work/jackd.txt"; fail "the JACK server did not start"; exit 1; }

# jalv reads commands from its standard input: an open, empty pipe.
mkfifo "$work/jalv-commands"
exec 3<> "$work/jalv-commands"
jalv -x -n larchmere "$uri" <&3 > "$work/jalv.txt" 2>&1 &
pids+=($!)
wait_for_port "larchmere:audio_out_2" || { cat "$work/jalv.txt"; fail "jalv did not load the plug-in"; exit 1; }
jack_rec -f "$work/echo.wav" -d 4 -b 32 larchmere:audio_out_1 larchmere:audio_out_2 > "$work/jack_rec.txt" 2>&1 &
recorder=$!
pids+=($recorder)
wait_for_port "jackrec:input2"
# One short 2 kHz burst every 2 s: the 4 s recording holds at least one
# click with its first echo.
jack_metro -n click -b 30 -f 2000 -A 0.5 -D 1 > /dev/null 2>&1 &
pids+=($!)
wait_for_port "click:30_bpm"
jack_connect click:30_bpm larchmere:audio_in_1
jack_connect click:30_bpm larchmere:audio_in_2
# JACK's DSP load while the plug-in runs: the share of each 256-frame
# period spent processing, most of it in the plug-in.
# It may need killing to stop, so its lines are written as they come.
(timeout -k 1 3 stdbuf -oL jack_cpu_load > "$work/load.txt") 2> /dev/null || true
wait "$recorder" || true

# Sync on at 1/16 with no host tempo: 120 bpm gives 125 ms; width 100
# spreads the channels by 6 % of that, to 121.25 ms and 128.75 ms. The
# tolerance of 1.5 ms covers the wow and drift of the tape at the default
# 30 % (together under 1.1 ms) and the 0.4 ms wobble of the stereo spread.
"$build_dir/larchmere-echo-times" "$work/echo.wav" | tee "$work/echoes.txt" || fail "no click and echo in the recording"
awk 'BEGIN { want[1] = 121.25; want[2] = 128.75; tolerance = 1.5 }
     $1 == "channel" { d = $6 - want[$2]; if (d < -tolerance || d > tolerance) { print "channel " $2 ": echo at " $6 " ms, wanted " want[$2] " ms +- " tolerance; bad = 1 } }
     END { exit bad }' "$work/echoes.txt" || fail "the echo is not where the defaults put it"

awk '/DSP load/ { sum += $NF; n++ } END { if (n) printf "jalv under JACK: DSP load %.2f %% (mean of %d readings)\n", sum / n, n }' "$work/load.txt"

echo "== jalv restoring hostile saved states"
# A host keeps the plug-in's state as a base64 string "<size>.<digits>",
# which the framework decodes before our code sees a byte. A negative size,
# or one larger than its digits can carry, used to abort the host with
# std::bad_alloc or allocate gigabytes. Each state must load at once and
# leave the plug-in running.
hostile_states=("-1.A" "2147483647." "4294967295.AAAA" "99999999999999999999999.AA" "12.not base64 at all")
for i in "${!hostile_states[@]}"; do
    text=${hostile_states[i]}
    name="larchmere-state-$i"
    mkdir -p "$work/$name"
    cat > "$work/$name/state.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<>
    a pset:Preset ;
    lv2:appliesTo <$uri> ;
    state:state [
        <$uri:StateString> "$text"
    ] .
EOF
    jalv -x -n "$name" -l "$work/$name" "$uri" <&3 > "$work/$name.txt" 2>&1 &
    restorer=$!
    pids+=($restorer)
    # The state is restored before the ports come up; a moment more for a late failure.
    if wait_for_port "$name:audio_out_2" && sleep 0.5 && kill -0 "$restorer" 2> /dev/null; then
        echo "state \"$text\": restored, plug-in running"
    else
        cat "$work/$name.txt"
        fail "jalv did not survive the saved state \"$text\""
    fi
    kill "$restorer" 2> /dev/null || true
    wait "$restorer" 2> /dev/null || true
done

echo "== lv2apply and lv2bench (lilv $(lv2info --version 2>&1 | awk '{ print $NF; exit }'))"
lv2apply -i "$work/echo.wav" -o "$work/lv2apply.wav" "$uri" > "$work/lv2apply.txt" 2>&1 || true
echo "lv2apply: $(head -n 1 "$work/lv2apply.txt")"
lv2bench "$uri" > "$work/lv2bench.txt" 2>&1 || true
echo "lv2bench: $(head -n 1 "$work/lv2bench.txt")"

echo "== Speed: our own benchmark of the processor (the same code the VST3 runs)"
if [ -x "$build_dir/bench_ProcessorBenchmark" ]; then
    "$build_dir/bench_ProcessorBenchmark" 2 | grep -E "^\| (Case|Default) " || true
fi

if [ "$failures" -ne 0 ]; then
    echo "test-lv2: $failures check(s) failed" >&2
    exit 1
fi
echo "test-lv2: all passed"
