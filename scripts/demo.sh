#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and installs it for this user
# (with --system: for everyone, into /usr/local): the VST3 and LV2 bundles,
# the standalone app with a desktop entry and larchmere-render.
# scripts/uninstall.sh (with the same flag) removes them again.
# Then renders the demo with the renderer.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$repo_root/scripts/setup.sh"
configure
build --target LarchmereTapeDelay_VST3 LarchmereTapeDelay_LV2 LarchmereTapeDelay_Standalone larchmere-render
"$repo_root/scripts/install.sh" "$@"

# The demo: a short phrase through several factory presets, rendered by the
# same processor the plug-in runs, as WAV files and pictures.
demo_dir="$build_dir/demo"
"$render_tool" --demo "$demo_dir"
echo "Rendered the demo into $demo_dir (index.md lists the files)"
echo "Render your own files: $render_tool IN.wav OUT.wav --preset \"Dub Echo\" (see --help)"
