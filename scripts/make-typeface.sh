#!/usr/bin/env bash
# Rebuilds resources/ArchivoNarrow-Bold.ttf (Archivo Narrow Bold, SIL Open Font
# License) and its licence text from the WOFF2 in the @fontsource/archivo-narrow
# npm package. Needs npm and woff2_decompress (Debian package "woff2"). The
# result is committed, so neither the build nor setup.sh runs this.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
package_version=${ARCHIVO_NARROW_VERSION:-5.3.0}

if ! command -v woff2_decompress >/dev/null; then
    echo "woff2_decompress not found: install the Debian package \"woff2\"" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm install --silent --no-audit --no-fund "@fontsource/archivo-narrow@$package_version")
package_dir="$work/node_modules/@fontsource/archivo-narrow"

cp "$package_dir/files/archivo-narrow-latin-700-normal.woff2" "$work/ArchivoNarrow-Bold.woff2"
woff2_decompress "$work/ArchivoNarrow-Bold.woff2"

cp "$work/ArchivoNarrow-Bold.ttf" "$repo_root/resources/ArchivoNarrow-Bold.ttf"
cp "$package_dir/LICENSE" "$repo_root/resources/ArchivoNarrow-OFL.txt"
echo "wrote resources/ArchivoNarrow-Bold.ttf and resources/ArchivoNarrow-OFL.txt"
