#!/usr/bin/env bash
# Installs a stand-in build (small files laid out like the real artefacts)
# into scratch homes and a scratch DESTDIR, and checks that uninstalling
# leaves every tree exactly as it was before, whatever else was there, and
# that what must be refused is refused with nothing changed.
#
#   install-uninstall.sh REPO_ROOT
set -uo pipefail
repo_root=$1
umask 022
scratch=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$scratch" "$log"' EXIT
# A relative HOME or DESTDIR would land here, inside the trees compared.
cd "$scratch" || exit 1
failures=0
# Stands for another local user, who may plant links and files.
other_uid=12345

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A listing of a tree with types, modes, owners, link targets and file
# contents, to compare before and after.
snapshot() {
    (cd "$1" && find . -printf '%y %m %U %p -> %l\n' | sort && find . -type f -exec md5sum {} + | sort -k 2)
}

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
    # What CMake writes into a configured build folder.
    {
        echo "vst3_bundle='$artefacts/VST3/Larchmere Tape Delay.vst3'"
        echo "lv2_bundle='$artefacts/LV2/Larchmere Tape Delay.lv2'"
        echo "standalone_app='$artefacts/Standalone/Larchmere Tape Delay'"
        echo "render_tool='$build/larchmere-render'"
    } > "$build/artefact-paths.sh"
}

build=$scratch/build
make_build "$build"
export LARCHMERE_BUILD_DIR=$build

run() { "$repo_root/scripts/$1" "${@:2}" > "$log" 2>&1; }

# Installs, checks the installed files, uninstalls and compares with the
# tree before. Arguments: name, tree root, install flag, then the paths
# (relative to the root) that must be there after the install.
round_trip() {
    local name=$1 root=$2 flag=$3
    shift 3
    local before after path
    before=$(snapshot "$root")
    run install.sh $flag || { fail "$name: install failed: $(cat "$log")"; return; }
    for path in "$@"; do
        [ -e "$root/$path" ] || fail "$name: $path was not installed"
    done
    run uninstall.sh $flag || { fail "$name: uninstall failed: $(cat "$log")"; return; }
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

# A home whose ~/.vst3 links to a folder elsewhere (plug-ins kept on another
# disk): the bundle goes through the link, and both trees come back.
export HOME=$scratch/linked/home
mkdir -p "$HOME" "$scratch/linked/disk/vst3/Other.vst3"
ln -s ../disk/vst3 "$HOME/.vst3"
round_trip "linked ~/.vst3" "$scratch/linked" "" \
    "disk/vst3/Larchmere Tape Delay.vst3/Contents/x86_64-linux/Larchmere Tape Delay.so" \
    "home/.local/bin/larchmere-render"

# A system install whose VST3 folder links to another folder inside DESTDIR.
export DESTDIR=$scratch/linked-destdir
mkdir -p "$DESTDIR/opt/vst3" "$DESTDIR/usr/local/lib"
ln -s ../../../opt/vst3 "$DESTDIR/usr/local/lib/vst3"
round_trip "system, link inside DESTDIR" "$DESTDIR" --system \
    "opt/vst3/Larchmere Tape Delay.vst3/Contents/Resources/moduleinfo.json" \
    "usr/local/bin/larchmere-render"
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
run install.sh || fail "reinstall: install failed: $(cat "$log")"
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
run install.sh || fail "old copy: install failed: $(cat "$log")"
[ ! -e "$HOME/.vst3/Larchmere Tape Delay.vst3/Contents/old-file" ] || fail "old copy: a file of the earlier copy stayed"
[ -f "$HOME/.vst3/Larchmere Tape Delay.vst3/Contents/Resources/moduleinfo.json" ] || fail "old copy: the new bundle is incomplete"
run uninstall.sh

# A home whose path needs quoting in the desktop entry.
export HOME=$scratch/'odd "home" $x 100%'
mkdir -p "$HOME"
run install.sh
exec_line=$(grep '^Exec=' "$HOME/.local/share/applications/larchmere-tape-delay.desktop")
expected="Exec=\"$scratch/odd \\\\\"home\\\\\" \\\\\$x 100%%/.local/bin/Larchmere Tape Delay\""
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

# Refusals, one row each: a name, a function that prepares the row's folder
# ($row; HOME is $row/home unless it says otherwise), the script with its
# flag, and words the refusal must contain. The script must fail and leave
# the whole scratch tree as it was.

# Changes the owner to the other user (only root can); 77 skips the row.
as_other_user() {
    [ "$EUID" -eq 0 ] || return 77
    chown -h "$other_uid" "$@"
}

# A folder of someone else's files, for links to point at.
make_victim() {
    mkdir -p "$row/victim"
    echo keep > "$row/victim/precious"
    echo keep > "$row/victim/larchmere-render"
    echo keep > "$row/victim/dsp.ttl"
}

# A system manifest listing a file to remove.
plant_manifest() {
    local listed=$1 folder=$DESTDIR/usr/local/share/larchmere-tape-delay
    mkdir -p "$folder"
    echo "file $listed" > "$folder/installed-files"
}

destdir_is_link() {
    mkdir "$row/real"
    ln -s real "$row/dest"
    export DESTDIR=$row/dest
}
destdir_under_link() {
    mkdir -p "$row/real/dest"
    ln -s real "$row/link"
    export DESTDIR=$row/link/dest
}
destdir_owned_by_other() {
    export DESTDIR=$row/dest
    mkdir "$DESTDIR"
    as_other_user "$DESTDIR"
}
destdir_writable_by_others() {
    export DESTDIR=$row/dest
    mkdir "$DESTDIR"
    chmod o+w "$DESTDIR"
}
destdir_writable_by_group() {
    export DESTDIR=$row/dest
    mkdir "$DESTDIR"
    chmod g+w "$DESTDIR"
}
# Another user who can write to DESTDIR makes usr/local/bin a link to a
# victim folder and plants a manifest naming the victim's file through it.
planted_bin_link() {
    export DESTDIR=$row/dest
    make_victim
    mkdir -p "$DESTDIR/usr/local"
    chmod o+w "$DESTDIR"
    ln -s "$row/victim" "$DESTDIR/usr/local/bin"
    plant_manifest "$DESTDIR/usr/local/bin/precious"
    # Without root the plants stay ours; DESTDIR is still open to others.
    as_other_user "$DESTDIR/usr/local/bin" "$DESTDIR/usr/local/share/larchmere-tape-delay/installed-files" ||
        [ $? -eq 77 ]
}
bin_link_out_of_destdir() {
    export DESTDIR=$row/dest
    make_victim
    mkdir -p "$DESTDIR/usr/local"
    ln -s "$row/victim" "$DESTDIR/usr/local/bin"
}
folder_below_destdir_owned_by_other() {
    export DESTDIR=$row/dest
    mkdir -p "$DESTDIR/usr/local"
    as_other_user "$DESTDIR/usr"
}
manifest_owned_by_other() {
    export DESTDIR=$row/dest
    mkdir -p "$DESTDIR/usr/local/bin"
    echo keep > "$DESTDIR/usr/local/bin/precious"
    plant_manifest "$DESTDIR/usr/local/bin/precious"
    as_other_user "$DESTDIR/usr/local/share/larchmere-tape-delay/installed-files"
}
relative_destdir() { export DESTDIR=rows/relative/dest; }
destdir_with_newline() {
    export DESTDIR=$row/$'new\nline'
    mkdir "$DESTDIR"
}
home_with_newline() {
    export HOME=$row/$'new\nline'
    mkdir "$HOME"
}
relative_home() { export HOME=rows/relative/home; }
folder_at_renderer() { mkdir -p "$HOME/.local/bin/larchmere-render"; }
# Nothing can be made inside a file: the install stops after the bundles
# and the app are in place, and must take them out again.
applications_is_a_file() {
    mkdir -p "$HOME/.local/share"
    echo x > "$HOME/.local/share/applications"
}
# After an install, an installed folder is replaced by a link to a folder
# holding files of the same names.
installed_folder_became_link() {
    mkdir -p "$HOME"
    run install.sh || return 1
    make_victim
    rm -r "$HOME/.lv2/Larchmere Tape Delay.lv2"
    ln -s "$row/victim" "$HOME/.lv2/Larchmere Tape Delay.lv2"
}

refusals=(
    "DESTDIR is a link|destdir_is_link|install.sh --system|lie under a link"
    "DESTDIR under a link|destdir_under_link|uninstall.sh --system|lie under a link"
    "DESTDIR owned by another user|destdir_owned_by_other|install.sh --system|another user"
    "DESTDIR writable by others|destdir_writable_by_others|install.sh --system|another user"
    "DESTDIR writable by its group|destdir_writable_by_group|install.sh --system|another user"
    "planted bin link and manifest, install|planted_bin_link|install.sh --system|another user"
    "planted bin link and manifest, uninstall|planted_bin_link|uninstall.sh --system|another user"
    "bin links out of DESTDIR|bin_link_out_of_destdir|install.sh --system|leads out of"
    "folder below DESTDIR owned by another user|folder_below_destdir_owned_by_other|install.sh --system|another user"
    "manifest owned by another user, install|manifest_owned_by_other|install.sh --system|another user"
    "manifest owned by another user, uninstall|manifest_owned_by_other|uninstall.sh --system|another user"
    "relative DESTDIR|relative_destdir|install.sh --system|absolute"
    "DESTDIR with a newline|destdir_with_newline|install.sh --system|newline"
    "HOME with a newline, install|home_with_newline|install.sh|newline"
    "HOME with a newline, uninstall|home_with_newline|uninstall.sh|newline"
    "relative HOME|relative_home|install.sh|absolute"
    "folder where larchmere-render goes|folder_at_renderer|install.sh|is a folder"
    "failure halfway, rolled back|applications_is_a_file|install.sh|removing what it had installed"
    "installed folder became a link|installed_folder_became_link|uninstall.sh|through a link"
)
for i in "${!refusals[@]}"; do
    IFS='|' read -r name setup command words <<< "${refusals[i]}"
    row=$scratch/rows/$i
    mkdir -p "$row"
    unset DESTDIR
    export HOME=$row/home
    $setup
    status=$?
    if [ "$status" -eq 77 ]; then
        echo "skipped: $name (needs root to act as another user)"
        continue
    fi
    [ "$status" -eq 0 ] || { fail "$name: the setup failed"; continue; }
    before=$(snapshot "$scratch")
    if run $command; then
        fail "$name: $command succeeded"
    elif ! grep -q "$words" "$log"; then
        fail "$name: $command failed for another reason: $(cat "$log")"
    fi
    [ "$before" = "$(snapshot "$scratch")" ] ||
        fail "$name: the tree changed: $(diff <(echo "$before") <(snapshot "$scratch"))"
done

echo "install-uninstall: $failures failed"
[ "$failures" -eq 0 ]
