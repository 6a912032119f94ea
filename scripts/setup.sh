#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine and
# fetches the sources it builds from. Safe to run again: packages already
# installed and sources already in the cache are not fetched twice.
#
# Cache folder: $LARCHMERE_CACHE, default ~/.cache/larchmere
# (scripts/cache-folder.sh), where cmake/Juce.cmake looks for JUCE too.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
juce_version=$JUCE_VERSION
vst3sdk_version=$VST3SDK_VERSION
source_suite=trixie

packages=(
    build-essential cmake ninja-build pkg-config ccache dpkg-dev xz-utils
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxsimd-dev libfftw3-dev
    libxext-dev libxcomposite-dev libxrender-dev libfreetype-dev libfontconfig-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev
    xvfb xauth openbox libxtst-dev clang-format
    locales-all lilv-utils liblilv-dev jalv jackd2
    clang libclang-rt-14-dev clang-22 libclang-rt-22-dev
    lintian lv2-dev sordi groff-base
    # For the benchmarks only: bench_TapeSimulatorComparison hosts Calf's
    # tape simulator (through lilv, above) as the speed reference, and
    # valgrind's callgrind counts the instructions of processBlock.
    calf-plugins valgrind
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    # Other users of apt on the machine may hold its lock for a while.
    as_root apt-get -o DPkg::Lock::Timeout=900 update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
        --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache_dir"

juce_dir="$cache_dir/juce-$juce_version"
# The orig tarball is needed too: our patches are applied to a clean tree
# made from it (a cache from before it was kept is fetched again).
if [ ! -f "$juce_dir/src/modules/juce_core/juce_core.h" ] || ! compgen -G "$juce_dir/*.orig.tar.*" > /dev/null; then
    echo "setup: fetching the JUCE $juce_version source package"
    "$here/fetch-debian-source.sh" juce "$juce_version" "$source_suite" "$juce_dir"
fi
grep -q "project(JUCE VERSION $juce_version " "$juce_dir/src/CMakeLists.txt" ||
    { echo "setup: $juce_dir does not hold JUCE $juce_version" >&2; exit 1; }
# Our patches to JUCE (patches/juce/series); a no-op when the tree already
# holds this series.
"$here/patch-juce.sh" "$juce_dir"

vst3_dir="$cache_dir/vst3sdk-$vst3sdk_version"
if [ ! -f "$vst3_dir/orig/debian-version" ]; then
    echo "setup: fetching the VST3 SDK $vst3sdk_version source package"
    "$here/fetch-debian-source.sh" vst3sdk "$vst3sdk_version" "$source_suite" "$vst3_dir/orig" --orig-only
fi
"$here/build-validator.sh" "$vst3_dir"

echo "setup: done (cache in $cache_dir)"
