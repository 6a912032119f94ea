#!/usr/bin/env bash
# Builds Steinberg's VST3 validator from the orig tarballs of Debian's vst3sdk
# source package (fetched by setup.sh into DIR/orig). Only the validator is
# built; the GUI hosting samples are removed before configuring because they
# need libraries the validator does not.
#
#   build-validator.sh DIR      -> DIR/bin/validator
set -euo pipefail

dir=$1
validator="$dir/bin/validator"
[ -x "$validator" ] && exit 0

src="$dir/src"
rm -rf "$src" "$dir/build"
mkdir -p "$src"
shopt -s nullglob
main=("$dir/orig/"*.orig.tar.*)
[ ${#main[@]} -eq 1 ] || { echo "build-validator: no main orig tarball in $dir/orig" >&2; exit 1; }
tar xf "${main[0]}" -C "$src" --strip-components=1
for component in base cmake pluginterfaces public-sdk; do
    tarball=("$dir/orig/"*.orig-$component.tar.*)
    [ ${#tarball[@]} -eq 1 ] || { echo "build-validator: orig tarball for $component missing" >&2; exit 1; }
    target=$component
    [ "$component" = public-sdk ] && target=public.sdk
    mkdir -p "$src/$target"
    tar xf "${tarball[0]}" -C "$src/$target" --strip-components=1
done

hosting="$src/public.sdk/samples/vst-hosting"
rm -rf "$hosting/editorhost" "$hosting/audiohost" "$hosting/inspectorapp"
sed -i -E '/add_subdirectory\((editorhost|audiohost|inspectorapp)\)/d' "$hosting/CMakeLists.txt"

cmake -S "$src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ADD_VSTGUI=OFF \
    -DSMTG_ADD_VST3_PLUGINS_SAMPLES=OFF -DSMTG_ADD_VST3_HOSTING_SAMPLES=ON \
    -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF >/dev/null
cmake --build "$dir/build" --target validator
found=$(find "$dir/build" -type f -name validator -perm -u+x | head -n 1)
[ -n "$found" ] || { echo "build-validator: the validator was not built" >&2; exit 1; }
mkdir -p "$dir/bin"
cp "$found" "$validator"
echo "build-validator: $validator"
