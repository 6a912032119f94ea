#!/usr/bin/env bash
# Installs a stand-in build (small files laid out like the real artefacts)
# into scratch homes and a scratch DESTDIR, and checks that uninstalling
# leaves every tree exactly as it was before, whatever else was there.
#
#   install-uninstall.sh REPO_ROOT
set -uo pipefail
repo_root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A listing of a tree with types and modes, to compare before and after.
snapshot() { (cd "$1" && find . -printf '%y %m %p\n' | sort); }

make_build() {
    local build=$1 artefacts=$1/LarchmereTapeDelay_artefacts/Release
    mkdir -p "$artefacts/VST3/Larchmere Tape Delay.vst3/Contents/x86_64-linux" \
             "$artefacts/VST3/Larchmere Tape Delay.vst3/Contents/Resources" \
             "$artefacts/LV2/Larchmere Tape Delay.lv2" "$artefacts/Standalone"
    echo so > "$artefacts/VST3/Larchmere Tape Delay.vst3/Contents/x86_64-linux/Larchmere Tape Delay.so"
    chmod 755 "$artefacts/VST3/Larchmere Tape Delay.vst3/Contents/x86_64-linux/Larchmere Tape Delay.so"
    echo info > "$artefacts/VST3/Larchmere Tape Delay.vst3/Contents/Resources/moduleinfo.json"
    for f in manifest.ttl dsp.ttl presets.ttl ui.ttl; do echo ttl > "$artefacts/LV2/Larchmere Tape Delay.lv2/$f"; done
    echo so > "$artefacts/LV2/Larchmere Tape Delay.lv2/Larchmere Tape Delay.so"
    echo app > "$artefacts/Standalone/Larchmere Tape Delay"
    echo render > "$build/larchmere-render"
    chmod 755 "$artefacts/LV2/Larchmere Tape Delay.lv2/Larchmere Tape Delay.so" \
              "$artefacts/Standalone/Larchmere Tape Delay" "$build/larchmere-render"
}

build=$scratch/build
make_build "$build"
export LARCHMERE_BUILD_DIR=$build

run() { "$repo_root/scripts/$1" "${@:2}" > "$scratch/out.log" 2>&1; }

# Installs, checks the installed files, uninstalls and compares with the
# tree before. Arguments: name, tree root, install flag, then the paths
# (relative to the root) that must be there after the install.
round_trip() {
    local name=$1 root=$2 flag=$3
    shift 3
    local before after path
    before=$(snapshot "$root")
    run install.sh $flag || { fail "$name: install failed: $(cat "$scratch/out.log")"; return; }
    for path in "$@"; do
        [ -e "$root/$path" ] || fail "$name: $path was not installed"
    done
    run uninstall.sh $flag || { fail "$name: uninstall failed: $(cat "$scratch/out.log")"; return; }
    after=$(snapshot "$root")
    [ "$before" = "$after" ] || fail "$name: the tree differs after uninstall: $(diff <(echo "$before") <(echo "$after"))"
}

user_files=(".vst3/Larchmere Tape Delay.vst3/Contents/x86_64-linux/Larchmere Tape Delay.so"
            ".lv2/Larchmere Tape Delay.lv2/dsp.ttl" ".local/bin/Larchmere Tape Delay"
            ".local/bin/larchmere-render" ".local/share/applications/larchmere-tape-delay.desktop")

# An empty home: every folder the install creates goes again.
export HOME=$scratch/empty-home
mkdir -p "$HOME"
round_trip "empty home" "$HOME" "" "${user_files[@]}"

# A home that already has other plug-ins, programs and desktop entries.
export HOME=$scratch/busy-home
mkdir -p "$HOME/.vst3/Other.vst3" "$HOME/.lv2/Other.lv2" "$HOME/.local/bin" "$HOME/.local/share/applications"
echo x > "$HOME/.vst3/Other.vst3/other.so"
echo x > "$HOME/.lv2/Other.lv2/manifest.ttl"
echo x > "$HOME/.local/bin/other-tool"
echo x > "$HOME/.local/share/applications/other.desktop"
round_trip "busy home" "$HOME" "" "${user_files[@]}"

# System install under DESTDIR.
export DESTDIR=$scratch/destdir
mkdir -p "$DESTDIR/usr/local/bin"
echo x > "$DESTDIR/usr/local/bin/other-tool"
round_trip "system" "$DESTDIR" --system \
    "usr/local/lib/vst3/Larchmere Tape Delay.vst3/Contents/Resources/moduleinfo.json" \
    "usr/local/lib/lv2/Larchmere Tape Delay.lv2/Larchmere Tape Delay.so" \
    "usr/local/bin/Larchmere Tape Delay" "usr/local/bin/larchmere-render" \
    "usr/local/share/applications/larchmere-tape-delay.desktop"
run install.sh --system
grep -qx 'Exec="/usr/local/bin/Larchmere Tape Delay"' \
    "$DESTDIR/usr/local/share/applications/larchmere-tape-delay.desktop" ||
    fail "system: the desktop entry does not name the app at its final path"
run uninstall.sh --system
unset DESTDIR

# Installed programs keep their executable bit, data files do not get one.
export HOME=$scratch/modes-home
mkdir -p "$HOME"
run install.sh
[ -x "$HOME/.local/bin/Larchmere Tape Delay" ] && [ -x "$HOME/.lv2/Larchmere Tape Delay.lv2/Larchmere Tape Delay.so" ] ||
    fail "modes: a program lost its executable bit"
[ ! -x "$HOME/.lv2/Larchmere Tape Delay.lv2/dsp.ttl" ] || fail "modes: a data file became executable"

# Installing again after the bundle lost a file: the old file goes too.
rm "$build/LarchmereTapeDelay_artefacts/Release/LV2/Larchmere Tape Delay.lv2/ui.ttl"
run install.sh || fail "reinstall: install failed: $(cat "$scratch/out.log")"
[ ! -e "$HOME/.lv2/Larchmere Tape Delay.lv2/ui.ttl" ] || fail "reinstall: a stale file of the earlier install stayed"
echo x > "$build/LarchmereTapeDelay_artefacts/Release/LV2/Larchmere Tape Delay.lv2/ui.ttl"

# A file the user put inside an installed folder stays, with its folder.
echo mine > "$HOME/.lv2/Larchmere Tape Delay.lv2/notes.txt"
run uninstall.sh || fail "user file: uninstall failed"
[ -f "$HOME/.lv2/Larchmere Tape Delay.lv2/notes.txt" ] || fail "user file: a file that was not installed was removed"
[ ! -e "$HOME/.lv2/Larchmere Tape Delay.lv2/dsp.ttl" ] || fail "user file: an installed file stayed"

# A copy left by hand (or by an older script, without a manifest) is
# replaced whole, not merged with the new one.
export HOME=$scratch/old-copy-home
mkdir -p "$HOME/.vst3/Larchmere Tape Delay.vst3/Contents"
echo old > "$HOME/.vst3/Larchmere Tape Delay.vst3/Contents/old-file"
run install.sh || fail "old copy: install failed: $(cat "$scratch/out.log")"
[ ! -e "$HOME/.vst3/Larchmere Tape Delay.vst3/Contents/old-file" ] || fail "old copy: a file of the earlier copy stayed"
[ -f "$HOME/.vst3/Larchmere Tape Delay.vst3/Contents/Resources/moduleinfo.json" ] || fail "old copy: the new bundle is incomplete"
run uninstall.sh

# A home whose path needs quoting in the desktop entry.
export HOME=$scratch/'odd "home" $x'
mkdir -p "$HOME"
run install.sh
exec_line=$(grep '^Exec=' "$HOME/.local/share/applications/larchmere-tape-delay.desktop")
expected="Exec=\"$scratch/odd \\\\\"home\\\\\" \\\\\$x/.local/bin/Larchmere Tape Delay\""
[ "$exec_line" = "$expected" ] || fail "quoting: got $exec_line, wanted $expected"
run uninstall.sh

# Refusals that must leave everything in place.
export HOME=$scratch/refusals
mkdir -p "$HOME"
before=$(snapshot "$scratch")
run uninstall.sh && fail "no manifest: uninstall succeeded with nothing installed"
[ "$before" = "$(snapshot "$scratch")" ] || fail "no manifest: the tree changed"

run install.sh
outside=$scratch/precious.txt
echo keep > "$outside"
manifest_file=$HOME/.local/share/larchmere-tape-delay/installed-files
for entry in "file $outside" "file $HOME/.lv2/../../precious.txt" "file relative/path" "remove $HOME/.lv2"; do
    cp "$manifest_file" "$scratch/manifest.bak"
    echo "$entry" >> "$manifest_file"
    before=$(snapshot "$scratch")
    run uninstall.sh && fail "bad manifest entry '$entry': uninstall succeeded"
    [ "$before" = "$(snapshot "$scratch")" ] || fail "bad manifest entry '$entry': something was removed"
    cp "$scratch/manifest.bak" "$manifest_file"
done
run uninstall.sh || fail "refusals: the repaired manifest was not accepted"

echo "install-uninstall: $failures failed"
[ "$failures" -eq 0 ]
