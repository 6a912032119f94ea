#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and installs it for this user:
# the VST3 bundle into ~/.vst3 and the standalone app into ~/.local/bin.
# Then builds the command-line renderer and renders the demo with it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$repo_root/scripts/setup.sh"
configure
build --target LarchmereTapeDelay_VST3 LarchmereTapeDelay_Standalone

vst3_dest="$HOME/.vst3"
app_dest="$HOME/.local/bin"
mkdir -p "$vst3_dest" "$app_dest"
rm -rf "$vst3_dest/Larchmere Tape Delay.vst3"
cp -R "$vst3_bundle" "$vst3_dest/"
install -m 755 "$standalone_app" "$app_dest/Larchmere Tape Delay"

echo "Installed the VST3 plug-in: $vst3_dest/Larchmere Tape Delay.vst3"
echo "Installed the standalone app: $app_dest/Larchmere Tape Delay"

# The demo: a short phrase through several factory presets, rendered by the
# same processor the plug-in runs, as WAV files and pictures.
build --target larchmere-render
demo_dir="$build_dir/demo"
"$render_tool" --demo "$demo_dir"
echo "Rendered the demo into $demo_dir (index.md lists the files)"
echo "Render your own files: $render_tool IN.wav OUT.wav --preset \"Dub Echo\" (see --help)"
