#!/usr/bin/env bash
# Installs the built plug-in: the VST3 and LV2 bundles, the standalone app
# with a desktop entry, and larchmere-render.
#
#   install.sh            for this user: ~/.vst3, ~/.lv2, ~/.local/bin
#   install.sh --system   for everyone: /usr/local/lib/vst3, /usr/local/lib/lv2,
#                         /usr/local/bin (DESTDIR, if set, is put in front)
#
# Every file installed and every folder the install had to create is written
# to a manifest before it is made, so that scripts/uninstall.sh removes
# exactly those, even after an install that was cut short. An install that
# fails removes what it had put in place. An earlier install in the same
# place is removed first through its own manifest.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$repo_root/scripts/install-paths.sh"

flag=${1:-}
install_paths "$flag"

for artefact in "$vst3_bundle" "$lv2_bundle"; do
    [ -d "$artefact" ] || refuse "$artefact is not built"
done
for artefact in "$standalone_app" "$render_tool"; do
    [ -f "$artefact" ] || refuse "$artefact is not built"
done
# A folder where a file goes would stop the install halfway.
for target in "$app_path" "$bin_dest/larchmere-render" "$desktop_entry"; do
    if [ -d "$target" ] && [ ! -L "$target" ]; then
        refuse "$target is a folder; move it away and install again"
    fi
done

# The desktop entry's Exec key: the app's path as one quoted argument.
# Inside the quotes ", `, $ and \ take a backslash, which the string escapes
# double; % starts a field code, so a literal one is written %%.
desktop_exec() {
    local path=$1
    path=${path//\\/\\\\\\\\}
    path=${path//\"/\\\\\"}
    path=${path//\`/\\\\\`}
    path=${path//\$/\\\\\$}
    path=${path//\%/%%}
    printf '"%s"' "$path"
}

# The package's desktop entry, with the app's path and a stock icon.
entry_text=$(mktemp)
entry=$(< "$repo_root/packaging/larchmere-tape-delay.desktop.in")
exec_value=$(desktop_exec "$app_final")
entry=${entry//@EXEC@/"$exec_value"}
printf '%s\n' "${entry//@ICON@/audio-x-generic}" > "$entry_text"

started=false
manifest_made=false
manifest_dirs=()
# On any failure once the install has begun, what it put in place goes
# again, through the manifest as far as it got.
finish() {
    local status=$? i
    rm -f -- "$entry_text"
    if [ "$status" -eq 0 ] || ! $started; then
        return
    fi
    if $manifest_made; then
        echo "install: stopped; removing what it had installed" >&2
        "$repo_root/scripts/uninstall.sh" "$flag" >&2 ||
            echo "install: some of it is still there, listed in $manifest" >&2
    else
        for ((i = ${#manifest_dirs[@]} - 1; i >= 0; i--)); do
            rmdir -- "${manifest_dirs[i]}" 2> /dev/null || true
        done
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

if [ -e "$manifest" ] || [ -L "$manifest" ]; then
    "$repo_root/scripts/uninstall.sh" "$flag" ||
        refuse "the earlier install was not removed (see above), so nothing was installed"
fi

# Sets missing to the folders that do not exist on the way to a folder,
# outermost first.
find_missing() {
    local dir=$1
    missing=()
    while [ -n "$dir" ] && [ ! -e "$dir" ] && [ ! -L "$dir" ]; do
        missing=("$dir" "${missing[@]}")
        dir=${dir%/*}
    done
}

# Adds one line to the manifest, which holds one path a line.
record() {
    case "$2" in
        *$'\n'*) echo "install: a path with a newline cannot be recorded: $2" >&2; return 1 ;;
    esac
    printf '%s %s\n' "$1" "$2" >> "$manifest"
}

# Creates a folder and its missing parents, recording each one first.
make_dir() {
    local dir
    find_missing "$1"
    for dir in "${missing[@]}"; do
        record dir "$dir"
        mkdir -- "$dir"
    done
}

# Installs one file with the given mode and records it. -T: the target is
# the file itself, never a folder to copy into.
put_file() {
    local mode=$1 from=$2 to=$3
    make_dir "${to%/*}"
    record file "$to"
    install -T -m "$mode" -- "$from" "$to"
}

# Copies a bundle folder file by file, keeping the executable bits.
put_bundle() {
    local from=$1 to_dir=$2
    local to="$to_dir/${from##*/}"
    # A bundle of this name without a manifest entry is an earlier copy put
    # there by hand or by an older version of this script: it is replaced.
    if [ -e "$to" ] || [ -L "$to" ]; then
        echo "install: replacing $to, an earlier copy"
        rm -rf -- "$to"
    fi
    make_dir "$to"
    while IFS= read -r -d '' dir; do
        make_dir "$to/${dir#"$from"/}"
    done < <(find "$from" -mindepth 1 -type d -print0 | sort -z)
    while IFS= read -r -d '' file; do
        local mode=644
        [ -x "$file" ] && mode=755
        put_file "$mode" "$file" "$to/${file#"$from"/}"
    done < <(find "$from" -type f -print0 | sort -z)
}

# The manifest's own folders are made first and listed as soon as it exists.
started=true
find_missing "${manifest%/*}"
manifest_dirs=("${missing[@]}")
for dir in "${manifest_dirs[@]}"; do
    mkdir -- "$dir"
done
(set -o noclobber && : > "$manifest")
manifest_made=true
# uninstall.sh trusts only a manifest that no one else can write to.
chmod 644 "$manifest"
for dir in "${manifest_dirs[@]}"; do
    record dir "$dir"
done

put_bundle "$vst3_bundle" "$vst3_dest"
put_bundle "$lv2_bundle" "$lv2_dest"
put_file 755 "$standalone_app" "$app_path"
put_file 755 "$render_tool" "$bin_dest/larchmere-render"
put_file 644 "$entry_text" "$desktop_entry"

echo "Installed the VST3 plug-in: $vst3_dest/Larchmere Tape Delay.vst3"
echo "Installed the LV2 plug-in: $lv2_dest/Larchmere Tape Delay.lv2"
echo "Installed the standalone app: $app_path (desktop entry $desktop_entry)"
echo "Installed the renderer: $bin_dest/larchmere-render"
echo "Remove them all with: scripts/uninstall.sh${flag:+ $flag}"
