#!/usr/bin/env bash
# Installs the built plug-in: the VST3 and LV2 bundles, the standalone app
# with a desktop entry, and larchmere-render.
#
#   install.sh            for this user: ~/.vst3, ~/.lv2, ~/.local/bin
#   install.sh --system   for everyone: /usr/local/lib/vst3, /usr/local/lib/lv2,
#                         /usr/local/bin (DESTDIR, if set, is put in front)
#
# Every file installed and every folder the install had to create is written
# to a manifest, so that scripts/uninstall.sh removes exactly those. An earlier
# install in the same place is removed first through its own manifest.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$repo_root/scripts/install-paths.sh"

install_paths "${1:-}"

for artefact in "$vst3_bundle" "$lv2_bundle"; do
    [ -d "$artefact" ] || { echo "install: $artefact is not built" >&2; exit 1; }
done
for artefact in "$standalone_app" "$render_tool"; do
    [ -f "$artefact" ] || { echo "install: $artefact is not built" >&2; exit 1; }
done

if [ -f "$manifest" ]; then
    "$repo_root/scripts/uninstall.sh" "${1:-}"
fi

new_manifest=$(mktemp)
trap 'rm -f "$new_manifest"' EXIT

# Creates a folder and its missing parents, recording each one it creates.
make_dir() {
    local dir=$1
    { [ -z "$dir" ] || [ -d "$dir" ]; } && return 0
    make_dir "${dir%/*}"
    mkdir "$dir"
    echo "dir $dir" >> "$new_manifest"
}

# Installs one file with the given mode and records it.
put_file() {
    local mode=$1 from=$2 to=$3
    make_dir "${to%/*}"
    install -m "$mode" "$from" "$to"
    echo "file $to" >> "$new_manifest"
}

# Copies a bundle folder file by file, keeping the executable bits.
put_bundle() {
    local from=$1 to_dir=$2
    local to="$to_dir/${from##*/}"
    # A bundle of this name without a manifest entry is an earlier copy put
    # there by hand or by an older version of this script: it is replaced.
    if [ -e "$to" ]; then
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

# The desktop entry's Exec key: the app's path quoted, with the characters
# that are special inside the quotes escaped.
desktop_exec() {
    local path=$1
    path=${path//\\/\\\\\\\\}
    path=${path//\"/\\\\\"}
    path=${path//\`/\\\\\`}
    path=${path//\$/\\\\\$}
    printf '"%s"' "$path"
}

put_bundle "$vst3_bundle" "$vst3_dest"
put_bundle "$lv2_bundle" "$lv2_dest"
put_file 755 "$standalone_app" "$app_path"
put_file 755 "$render_tool" "$bin_dest/larchmere-render"

entry=$(mktemp)
cat > "$entry" <<EOF
[Desktop Entry]
Type=Application
Name=Larchmere Tape Delay
GenericName=Tape Echo
Comment=Tape-echo effect by Larchmere DSP
Exec=$(desktop_exec "$app_final")
Icon=audio-x-generic
Terminal=false
Categories=AudioVideo;Audio;
EOF
put_file 644 "$entry" "$desktop_entry"
rm -f "$entry"

make_dir "${manifest%/*}"
echo "file $manifest" >> "$new_manifest"
cp "$new_manifest" "$manifest"

echo "Installed the VST3 plug-in: $vst3_dest/Larchmere Tape Delay.vst3"
echo "Installed the LV2 plug-in: $lv2_dest/Larchmere Tape Delay.lv2"
echo "Installed the standalone app: $app_path (desktop entry $desktop_entry)"
echo "Installed the renderer: $bin_dest/larchmere-render"
echo "Remove them all with: scripts/uninstall.sh${1:+ $1}"
