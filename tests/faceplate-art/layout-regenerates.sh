#!/usr/bin/env bash
# The committed layout document is the one the artwork generator writes now.
# Regenerates the faceplate into a scratch folder (about a second) and
# compares its layout.json with resources/layout.json, so that a change to a
# scale the parameters publish, or to the generator's geometry, cannot leave
# the committed document, and the pictures measured with it, behind.
#
#   layout-regenerates.sh SOURCE_DIR FACEPLATE_ART
set -euo pipefail
source_dir=$1
generator=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source_dir/resources/ArchivoNarrow-Bold.ttf" "$scratch/"
"$generator" generate "$scratch" > /dev/null

if ! diff -u "$source_dir/resources/layout.json" "$scratch/layout.json"; then
    echo "layout-regenerates: resources/layout.json is not what 'faceplate_art generate' writes;" \
        "regenerate, look at the pictures, and commit them with the layout" >&2
    exit 1
fi
echo "layout-regenerates: resources/layout.json is what the generator writes"
